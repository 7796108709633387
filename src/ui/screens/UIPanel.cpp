/*
 * Shows and hides a screen by switching its own object on and off, and adopts elements of other
 * screens under its canvas, which FindCanvas looks up when _canvas is still empty.
 */
#include "ui/screens/UIPanel.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PortraitFrame.h"

namespace ui {

void UIPanel::Awake() {
    _canvas = GetComponent<engine::Canvas>();
}

void UIPanel::Show() {
    GetGameObject().SetActive(true);
}

void UIPanel::Show(const data::UserData& /*userData*/) {
    Show();
}

void UIPanel::Hide() {
    GetGameObject().SetActive(false);
}

void UIPanel::MoveToThisPanel(engine::Transform& elementToMove) {
    engine::Canvas* canvas = FindCanvas();
    if (canvas == nullptr) {
        engine::Log::WarningFormat(
            "Panel '%s' has no Canvas on its object, so '%s' stays where it is; add a Canvas to "
            "the screen's root.",
            GetGameObject().Name().c_str(), elementToMove.GetGameObject().Name().c_str());
        return;
    }
    engine::Transform* into = &canvas->GetTransform();
    for (engine::Transform* child : into->Children()) {
        // The moved element is skipped: if it has a PortraitFrame and already sits under this
        // canvas, it could be picked as its own parent.
        if (child != &elementToMove &&
            child->GetGameObject().GetComponent<engine::PortraitFrame>() != nullptr) {
            into = child;
            break;
        }
    }
    // Without a framed child, into is still the canvas itself.
    elementToMove.SetParent(into, false);
}

engine::Canvas* UIPanel::FindCanvas() {
    if (_canvas == nullptr) {
        _canvas = GetComponent<engine::Canvas>();
    }
    return _canvas;
}

}  // namespace ui
