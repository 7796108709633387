#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/Event.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"

namespace gameplay {

class HitArea;

// Turns every touch that begins in this frame into a ray from the main camera and reports the
// object whose collider the ray meets first. Trigger volumes never stop the ray, so a note
// inside the hit band can be tapped. A finger held down taps once. When its hit area judges at
// tap time, each touch is cast, and judged, against the scene as it stood at the touch's own
// time (notes wound back along their motion), earliest touch first.
class PlayerTapDetector : public engine::Component {
public:
    explicit PlayerTapDetector(engine::GameObject& owner) : Component(owner) {}

    void Update() override;
    void DetectUserTapping();
    // The same test for the primary mouse button; the frame step does not call it.
    void DetectUserClick();
    // One touch through the same test: a ray if it has just begun. Other tap sources (the
    // keyboard's rails) come in here, so every tap is judged alike.
    void Tap(const engine::Touch& touch);

    engine::Event<engine::GameObject&> OnObjectTappedByUser;

    HitArea* _hitArea = nullptr;  // the judge of this detector's taps; none: at the frame's time

private:
    static constexpr std::size_t kOrderedTouches = 32;

    void CastFrom(engine::Vector2 screenPoint, double secondsBeforeFrame = 0.0);

    std::array<std::uint16_t, kOrderedTouches> _order{};
};

}  // namespace gameplay
