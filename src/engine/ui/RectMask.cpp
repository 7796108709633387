/*
 * Ties a mask to its object's RectTransform, adding one if it is missing.
 */
#include "engine/ui/RectMask.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectMask::RectMask(GameObject& owner)
    : Component(owner), _rect(&owner.GetOrAddComponent<RectTransform>()) {}

}  // namespace engine
