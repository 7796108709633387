#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
float Min(const Rect& r, int axis) {
    return axis == 0 ? r.x : r.y;
}
float Length(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}
}  // namespace

ScrollRect::ScrollRect(GameObject& owner)
    : Component(owner), _rect(&owner.GetOrAddComponent<RectTransform>()) {}

RectTransform& ScrollRect::View() const {
    return viewport != nullptr ? *viewport : *_rect;
}

float ScrollRect::Normalized(int axis) {
    if (content == nullptr) {
        return 0.0f;
    }
    const Rect view = View().ScreenRect();
    const Rect c = content->ScreenRect();
    const float hidden = Length(c, axis) - Length(view, axis);
    if (std::fabs(hidden) < 1e-4f) {
        return Min(view, axis) > Min(c, axis) ? 1.0f : 0.0f;
    }
    return (Min(view, axis) - Min(c, axis)) / hidden;
}

void ScrollRect::SetNormalized(int axis, float position) {
    if (content == nullptr) {
        return;
    }
    const Rect view = View().ScreenRect();
    const Rect c = content->ScreenRect();
    const float hidden = Length(c, axis) - Length(view, axis);
    const float wantMin = Min(view, axis) - position * hidden;
    const float delta = wantMin - Min(c, axis);
    if (delta == 0.0f) {
        return;
    }
    Vector2 p = content->AnchoredPosition();
    (axis == 0 ? p.x : p.y) += delta;
    content->SetAnchoredPosition(p);
    onValueChanged.Raise(Vector2{Normalized(0), Normalized(1)});
}

float ScrollRect::HorizontalNormalizedPosition() {
    return Normalized(0);
}
float ScrollRect::VerticalNormalizedPosition() {
    return Normalized(1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    SetNormalized(0, position);
}
void ScrollRect::SetVerticalNormalizedPosition(float position) {
    SetNormalized(1, position);
}

void ScrollRect::Drag(Vector2 deltaPixels) {
    // By whole pixels too, the rest carried: the content stays within half a pixel of the
    // pointer.
    const Vector2 step = deltaPixels + _dragRest;
    const Vector2 whole{std::round(step.x), std::round(step.y)};
    const Vector2 moved = Move(whole);
    // Held against an edge, the rest goes: the content follows as soon as the pointer turns.
    _dragRest = Vector2{moved.x == whole.x ? step.x - whole.x : 0.0f,
                        moved.y == whole.y ? step.y - whole.y : 0.0f};
    if (_dragging) {
        _dragSinceUpdate += moved;
    }
}

void ScrollRect::BeginDrag() {
    _dragging = true;
    _velocity = Vector2{};
    _glideRest = Vector2{};
    _dragRest = Vector2{};
    _dragSinceUpdate = Vector2{};
}

void ScrollRect::EndDrag() {
    _dragging = false;
    _dragSinceUpdate = Vector2{};
    if (!inertia) {
        _velocity = Vector2{};
    }
}

void ScrollRect::Scroll(Vector2 wheelSteps) {
    StopMovement();
    // The wheel moves the view: content goes the other way.
    (void)Move(Vector2{-wheelSteps.x, -wheelSteps.y} * scrollSensitivity);
}

void ScrollRect::Update() {
    const float dt = GetRuntime().GetTime().DeltaTime();
    if (dt <= 0.0f) {
        return;
    }
    if (_dragging) {
        // Smoothed, so one uneven frame does not decide the glide.
        const Vector2 now = _dragSinceUpdate * (1.0f / dt);
        const float k = std::min(1.0f, dt * 10.0f);
        _velocity = _velocity + (now - _velocity) * k;
        _dragSinceUpdate = Vector2{};
        return;
    }
    if (_velocity.x == 0.0f && _velocity.y == 0.0f) {
        return;
    }
    // The glide moves by whole pixels and carries the rest to the next frame: the content then
    // lands on the pixels it covered, moved, and what was drawn of it can be moved along.
    const Vector2 step = _velocity * dt + _glideRest;
    const Vector2 whole{std::round(step.x), std::round(step.y)};
    _glideRest = step - whole;
    const Vector2 moved = Move(whole);
    // Against an edge the glide ends on that axis.
    if (whole.x != 0.0f && std::fabs(moved.x) < std::fabs(whole.x) * 0.5f) {
        _velocity.x = 0.0f;
        _glideRest.x = 0.0f;
    }
    if (whole.y != 0.0f && std::fabs(moved.y) < std::fabs(whole.y) * 0.5f) {
        _velocity.y = 0.0f;
        _glideRest.y = 0.0f;
    }
    _velocity = _velocity * std::pow(decelerationRate, dt);
    constexpr float kRestPixelsPerSecond = 1.0f;
    if (_velocity.Length() < kRestPixelsPerSecond) {
        _velocity = Vector2{};
        _glideRest = Vector2{};
    }
}

Vector2 ScrollRect::Move(Vector2 deltaPixels) {
    if (content == nullptr) {
        return {};
    }
    const Rect view = View().ScreenRect();
    const Rect c = content->ScreenRect();
    Vector2 move{horizontal ? deltaPixels.x : 0.0f, vertical ? deltaPixels.y : 0.0f};
    // Keep the view covered: content min within [view max - content size, view min].
    auto clampAxis = [](float delta, float cMin, float cLen, float vMin, float vLen) {
        const float lo = std::min(vMin + vLen - cLen, vMin);
        const float hi = std::max(vMin + vLen - cLen, vMin);
        return Clamp(cMin + delta, lo, hi) - cMin;
    };
    move.x = clampAxis(move.x, c.x, c.width, view.x, view.width);
    move.y = clampAxis(move.y, c.y, c.height, view.y, view.height);
    if (move.x == 0.0f && move.y == 0.0f) {
        return {};
    }
    content->SetAnchoredPosition(content->AnchoredPosition() + move);
    onValueChanged.Raise(Vector2{Normalized(0), Normalized(1)});
    return move;
}

void ScrollRect::OnDisable() {
    _dragging = false;
    StopMovement();
    GetRuntime().UI().Forget(*this);
}

}  // namespace engine
