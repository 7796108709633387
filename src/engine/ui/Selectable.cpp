/*
 * Makes a widget known to the UI system while it is enabled, and tells whether it may be used.
 */
#include "engine/ui/Selectable.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

Selectable::Selectable(GameObject& owner)
    : Component(owner), _rect(&owner.GetOrAddComponent<RectTransform>()) {}

bool Selectable::IsInteractable() const {
    // The widget's own flag is not enough: a canvas group above can also switch it off.
    return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAbove(GetGameObject());
}

void Selectable::OnEnable() {
    GetRuntime().UI().Register(*this);
}
void Selectable::OnDisable() {
    GetRuntime().UI().Unregister(*this);
}

}  // namespace engine
