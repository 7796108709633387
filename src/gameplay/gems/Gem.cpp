/*
 * Moves a pooled gem and times its life. Initialize sets the fall velocity and starts a countdown
 * that LateUpdate carries on; a tap or a run-out countdown stops the gem, then raises the matching
 * event.
 */
#include "gameplay/gems/Gem.h"

#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/gems/ConstantRotator.h"

namespace gameplay {

void Gem::Awake() {
    if (auto* rotator = GetComponent<ConstantRotator>()) {
        rotator->DoRandom();
    }
    if (_rb == nullptr) {
        _rb = GetComponent<engine::Rigidbody>();
    }
    _collider = GetComponent<engine::BoxCollider>();
    // The spawner and a few listeners subscribe each time the pooled gem falls.
    OnHit.Reserve(4);
    OnDestroyedByTime.Reserve(4);
}

void Gem::Initialize(float timeToDestroy, float speed, std::int32_t id) {
    _timeToDestroy = timeToDestroy;
    _time = timeToDestroy;
    if (_rb != nullptr) {
        _rb->velocity = {0.0f, -speed, 0.0f};
    }
    _id = id;
    // Like a routine, the first step runs at once, in the frame of Initialize.
    _counting = true;
    // LateUpdate skips this frame, so the countdown does not step twice in it.
    _countdownStartFrame = GetRuntime().GetTime().FrameCount();
    CountdownStep();
}

void Gem::LateUpdate() {
    if (_counting && GetRuntime().GetTime().FrameCount() > _countdownStartFrame) {
        CountdownStep();
    }
}

void Gem::OnDisable() {
    _counting = false;
}

void Gem::CountdownStep() {
    // Tested before subtracting: at 0.25 s a frame, a 0.5 s life goes to 0.25, then 0, and ends on
    // the third step.
    if (_time > 0.0f) {
        _time -= GetRuntime().GetTime().DeltaTime();
        return;
    }
    // Cleared before the event, so a handler that calls Initialize again keeps its new countdown.
    _counting = false;
    DestroyItself();
}

void Gem::Hit() {
    ResetGem();
    StopDestroyItself();
    OnHit.Raise(*this);
}

void Gem::DestroyItself() {
    ResetGem();
    OnDestroyedByTime.Raise(*this);
}

void Gem::ResetGem() {
    if (_rb != nullptr) {
        _rb->velocity = {0.0f, 0.0f, 0.0f};
    }
}

void Gem::StopDestroyItself() {
    _counting = false;
}

}  // namespace gameplay
