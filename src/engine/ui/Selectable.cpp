#include "engine/ui/Selectable.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
RectTransform& EnsureRect(GameObject& owner) {
    if (RectTransform* r = owner.GetComponent<RectTransform>()) {
        return *r;
    }
    return owner.AddComponent<RectTransform>();
}
}  // namespace

Selectable::Selectable(GameObject& owner) : Component(owner), _rect(&EnsureRect(owner)) {}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAbove(GetGameObject());
}

void Selectable::OnEnable() {
    GetRuntime().UI().Register(*this);
}
void Selectable::OnDisable() {
    GetRuntime().UI().Unregister(*this);
}

}  // namespace engine
