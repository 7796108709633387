#include "presentation/plant/AnimationController.h"

#include "engine/anim/Animator.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

namespace presentation {

void AnimationController::Awake() {
    Initialize();
    // Quick failures run a few countdowns side by side; their frames are made now and recycled,
    // so a level's misses never reach the heap.
    const engine::Routine first = BackwardsCountdown();
    const engine::Routine second = BackwardsCountdown();
    const engine::Routine third = BackwardsCountdown();
}

void AnimationController::Initialize() {
    _animator = GetComponent<engine::Animator>();
}

void AnimationController::PlayAnim() {
    if (_animator != nullptr) {
        _animator->SetFloat(kSpeed, _speed);
    }
}

void AnimationController::StopAnim() {
    if (_animator != nullptr) {
        _animator->SetFloat(kSpeed, 0.0f);
    }
    StopAllRoutines();
}

void AnimationController::PlayBackwards() {
    if (_animator != nullptr) {
        _animator->SetFloat(kSpeed, -_speed);
    }
}

bool AnimationController::IsStopped() const {
    return _animator == nullptr || _animator->GetFloat(kSpeed) == 0.0f;
}

void AnimationController::PlayBackwardsFromCurrentTime(float maxTime) {
    if (IsStopped()) {
        return;
    }
    PlayBackwards();
    _backwardsTimer = maxTime;
    StartRoutine(BackwardsCountdown());
}

engine::Routine AnimationController::BackwardsCountdown() {
    // Every countdown started shares the one timer: a second miss resets it and both count it
    // down, so it runs out sooner; each then plays forward once.
    while (_backwardsTimer > 0.0f) {
        _backwardsTimer -= GetRuntime().GetTime().DeltaTime();
        co_await engine::NextFrame{};
    }
    PlayAnim();
}

void AnimationController::ActivateAnim() {
    if (_animator != nullptr) {
        _animator->SetEnabled(true);
    }
    GetGameObject().SetActive(true);
}

void AnimationController::DeactivateAnim() {
    if (_animator != nullptr) {
        _animator->SetEnabled(false);
    }
    GetGameObject().SetActive(false);
}

bool AnimationController::IsActive() const {
    return GetGameObject().ActiveInHierarchy();
}

}  // namespace presentation
