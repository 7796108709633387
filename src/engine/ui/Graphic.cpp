/*
 * Gives a graphic its RectTransform, adding one if the object has none, and answers group
 * questions by walking up from its own object each time.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Graphic::Graphic(GameObject& owner, Kind kind)
    : Component(owner), _kind(kind), _rect(&owner.GetOrAddComponent<RectTransform>()) {}

float Graphic::GroupAlpha() const {
    return CanvasGroup::AlphaAbove(GetGameObject());
}

bool Graphic::GroupsBlockRaycasts() const {
    return CanvasGroup::BlocksRaycastsAbove(GetGameObject());
}

}  // namespace engine
