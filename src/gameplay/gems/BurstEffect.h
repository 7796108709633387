#pragma once

#include "engine/scene/Component.h"

namespace gameplay {

// A one-shot effect that is alive from Play until its duration has run out (or until Stop).
// Stands in for the engine's particle effect, which is not there yet; it offers the three calls
// the pick-up burst needs, so the swap later is local to the gem template.
class BurstEffect : public engine::Component {
public:
    explicit BurstEffect(engine::GameObject& owner) : Component(owner) {}

    void Update() override;
    void Play();
    void Stop();
    [[nodiscard]] bool IsAlive() const { return _remainingSeconds > 0.0f; }

    float _durationSeconds = 0.5f;

private:
    float _remainingSeconds = 0.0f;
};

}  // namespace gameplay
