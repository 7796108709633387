#pragma once

#include "engine/loop/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Animator;
}

namespace presentation {

// Base of an animated model: drives the animator of its own object through its "Speed"
// parameter. This class is responsible for: playing forward at _speed, stopping (speed 0, which
// also ends a backwards phase), playing backwards for a while from wherever the clip is, and
// showing or hiding the model. Each model says how it replays its main state (ResetAnim).
class AnimationController : public engine::Component {
public:
    explicit AnimationController(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;

    // Finds the animator of this object.
    virtual void Initialize();
    // Replays the model's main state from its start.
    virtual void ResetAnim() = 0;
    virtual void PlayAnim();
    void StopAnim();
    // Backwards from where the clip is for maxTime seconds of frame time, then PlayAnim; nothing
    // when the animation is stopped.
    void PlayBackwardsFromCurrentTime(float maxTime);
    void ActivateAnim();
    void DeactivateAnim();
    [[nodiscard]] bool IsActive() const;

    static constexpr const char* kSpeed = "Speed";

    engine::Animator* _animator = nullptr;
    float _speed = 1.0f;  // the builder sets each model's own
    float _backwardsTimer = 0.0f;

protected:
    void PlayBackwards();
    [[nodiscard]] bool IsStopped() const;

private:
    engine::Routine BackwardsCountdown();
};

}  // namespace presentation
