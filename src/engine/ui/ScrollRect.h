#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// A view onto a larger content rect. The normalised position is 0 when the content's left
// (bottom) edge is at the view's, 1 when its right (top) edge is; values outside [0, 1] are
// allowed when set from code (they place the content beyond the view). Dragging a pointer
// inside the view moves the content along the enabled axes, kept within the view; let go, it
// glides on with the drag's speed, slowing down (inertia); both by whole pixels. The mouse wheel
// moves it in steps.
class ScrollRect : public Component {
public:
    explicit ScrollRect(GameObject& owner);

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // null = this object's own rect
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    // The part of the glide's speed left after one second.
    float decelerationRate = 0.135f;
    // Pixels per wheel step.
    float scrollSensitivity = 60.0f;
    Event<Vector2> onValueChanged;

    [[nodiscard]] float HorizontalNormalizedPosition();
    [[nodiscard]] float VerticalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float position);
    void SetVerticalNormalizedPosition(float position);

    // Moves the content by a pointer drag of `deltaPixels`, clamped to the view.
    void Drag(Vector2 deltaPixels);
    // A pointer takes hold of the content / lets go of it (the glide starts from there).
    void BeginDrag();
    void EndDrag();
    // Wheel steps (y > 0 up, x > 0 right) move the view that way; a glide stops.
    void Scroll(Vector2 wheelSteps);
    // The glide's speed, pixels per second; zero at rest or while held.
    [[nodiscard]] Vector2 Velocity() const { return _velocity; }
    void StopMovement() {
        _velocity = Vector2{};
        _glideRest = Vector2{};
    }
    [[nodiscard]] bool IsDragging() const { return _dragging; }

    void Update() override;
    void OnDisable() override;

private:
    [[nodiscard]] RectTransform& View() const;
    [[nodiscard]] float Normalized(int axis);
    void SetNormalized(int axis, float position);

    // Drag without touching the glide's bookkeeping; the distance it really moved.
    Vector2 Move(Vector2 deltaPixels);

    RectTransform* _rect;
    Vector2 _velocity;
    Vector2 _glideRest;  // the part of a pixel the glide has still to move
    Vector2 _dragRest;   // and the drag
    Vector2 _dragSinceUpdate;
    bool _dragging = false;
};

}  // namespace engine
