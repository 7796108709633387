#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
RectTransform& EnsureRect(GameObject& owner) {
    if (RectTransform* r = owner.GetComponent<RectTransform>()) {
        return *r;
    }
    return owner.AddComponent<RectTransform>();
}
}  // namespace

Graphic::Graphic(GameObject& owner, Kind kind)
    : Component(owner), _kind(kind), _rect(&EnsureRect(owner)) {}

float Graphic::GroupAlpha() const {
    return CanvasGroup::AlphaAbove(GetGameObject());
}

bool Graphic::GroupsBlockRaycasts() const {
    return CanvasGroup::BlocksRaycastsAbove(GetGameObject());
}

}  // namespace engine
