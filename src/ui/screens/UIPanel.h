#pragma once

#include "engine/scene/Component.h"

namespace data {
class UserData;
}
namespace engine {
class Canvas;
class Transform;
}  // namespace engine

namespace ui {

// Base of every screen panel. This class is responsible for: showing and hiding its screen by
// activating and deactivating the panel's own object (the screen's root, which also carries the
// screen's canvas), and for taking another screen's element onto that canvas.
// A panel that overrides Show() should say `using UIPanel::Show;` so Show(userData) stays
// callable on it; Show(userData) runs the panel's own Show().
class UIPanel : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(UIPanel)

    using Component::Component;

    void Awake() override;

    virtual void Show();
    // The record is not used.
    virtual void Show(const data::UserData& userData);
    virtual void Hide();

    // Re-parents the element under this panel's canvas, keeping its local position, rotation
    // and scale (not its place on screen). A screen laid out in a letterboxed frame takes it
    // into that frame (the first child of the canvas with a PortraitFrame), so its anchors
    // keep meaning the same part of the frame at any window shape.
    void MoveToThisPanel(engine::Transform& elementToMove);

    engine::Canvas* _canvas = nullptr;

private:
    // The canvas on this object; looked up again when the panel was never active or lost it.
    engine::Canvas* FindCanvas();
};

}  // namespace ui
