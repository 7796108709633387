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
}

void Gem::Initialize(float timeToDestroy, float speed, std::int32_t id) {
    _timeToDestroy = timeToDestroy;
    _time = timeToDestroy;
    if (_rb != nullptr) {
        _rb->velocity = {0.0f, -speed, 0.0f};
    }
    _id = id;
    StopDestroyItself();
    _countdown = StartRoutine(DestroyCountdown());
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
    if (_countdown) {
        StopRoutine(_countdown);
        _countdown = {};
    }
}

engine::Routine Gem::DestroyCountdown() {
    while (_time > 0.0f) {
        _time -= GetRuntime().GetTime().DeltaTime();
        co_await engine::NextFrame{};
    }
    _countdown = {};
    DestroyItself();
}

}  // namespace gameplay
