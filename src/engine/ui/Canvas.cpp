/*
 * Ties a canvas to its Runtime: it claims the object's RectTransform as a root, takes its size
 * from the screen, and is known to the UI system only between enable and disable.
 */
#include "engine/ui/Canvas.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

Canvas::Canvas(GameObject& owner)
    : Component(owner), _rect(&owner.GetOrAddComponent<RectTransform>()) {
    _rect->_rootCanvas = this;
    _rect->SyncSelf();  // in place at once, so children placed by world position land right
}

Rect Canvas::PixelRect() const {
    // Read from the screen on each call, so the result follows a resize.
    const Screen& s = GetRuntime().GetScreen();
    return {0.0f, 0.0f, static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

void Canvas::BuildDrawList(std::vector<UIDrawItem>& out) {
    GetRuntime().UI().BuildDrawList(*this, out);
}

void Canvas::OnEnable() {
    GetRuntime().UI().Register(*this);
}
void Canvas::OnDisable() {
    GetRuntime().UI().Unregister(*this);
}

}  // namespace engine
