#pragma once

#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// Base of the widgets the pointer can use (buttons, toggles, sliders). A press that starts and
// ends on the same selectable is a click, delivered by the UI step of the frame loop; a
// selectable takes clicks only while interactable (itself and the canvas groups above) and
// active and enabled.
class Selectable : public Component {
public:
    explicit Selectable(GameObject& owner);

    bool interactable = true;
    [[nodiscard]] bool IsInteractable() const;
    [[nodiscard]] RectTransform& GetRectTransform() const { return *_rect; }

    // A click reached this widget (it was interactable); widgets override.
    virtual void OnPointerClick() {}

    void OnEnable() override;
    void OnDisable() override;

private:
    RectTransform* _rect;
};

}  // namespace engine
