#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// A view onto a larger content rect. The normalised position is 0 when the content's left
// (bottom) edge is at the view's, 1 when its right (top) edge is; values outside [0, 1] are
// allowed when set from code (they place the content beyond the view). Dragging a pointer
// inside the view moves the content along the enabled axes, kept within the view.
class ScrollRect : public Component {
public:
    explicit ScrollRect(GameObject& owner);

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // null = this object's own rect
    bool horizontal = true;
    bool vertical = true;
    Event<Vector2> onValueChanged;

    [[nodiscard]] float HorizontalNormalizedPosition();
    [[nodiscard]] float VerticalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float position);
    void SetVerticalNormalizedPosition(float position);

    // Moves the content by a pointer drag of `deltaPixels`, clamped to the view.
    void Drag(Vector2 deltaPixels);

    void OnDisable() override;

private:
    [[nodiscard]] RectTransform& View() const;
    [[nodiscard]] float Normalized(int axis);
    void SetNormalized(int axis, float position);

    RectTransform* _rect;
};

}  // namespace engine
