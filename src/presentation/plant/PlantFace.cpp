#include "presentation/plant/PlantFace.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/Transform.h"

namespace presentation {

namespace {
constexpr float kClosed = 0.12f;
constexpr float kBlinkSeconds = 0.14f;
// How fast an expression settles: most of the way in about a tenth of a second.
constexpr float kSettlePerSecond = 18.0f;

float Toward(float value, float target, float dt) {
    return value + (target - value) * std::min(1.0f, dt * kSettlePerSecond);
}
}  // namespace

void PlantFace::Awake() {
    _animator = GetComponent<engine::Animator>();
}

void PlantFace::LateUpdate() {
    if (_eyeL == nullptr || _eyeR == nullptr || _mouth == nullptr || _mouthCover == nullptr) {
        return;
    }
    const float dt = GetRuntime().GetTime().DeltaTime();
    const float rate = _animator != nullptr ? _animator->PlaybackRate() : 0.0f;
    const bool hurt = rate < 0.0f;
    const bool awake = rate != 0.0f;

    _blinkSeconds += dt;
    if (_blinkSeconds > _blinkPeriodSeconds) {
        _blinkSeconds = 0.0f;
    }
    const bool blinking = awake && !hurt && _blinkSeconds < kBlinkSeconds;
    _eyeOpen = Toward(_eyeOpen, awake && !blinking ? 1.0f : kClosed, dt);
    _eyeWide = Toward(_eyeWide, hurt ? kLargestScale : 1.0f, dt);
    _mouthOpen = Toward(_mouthOpen, hurt ? 1.0f : 0.0f, dt);

    const engine::Vector3 eye{_eyeWide, _eyeWide * _eyeOpen, 1.0f};
    _eyeL->SetLocalScale(eye);
    _eyeR->SetLocalScale(eye);
    // Surprised: a small round "o" with the cover shrunk away; otherwise the smile.
    _mouth->SetLocalScale({1.0f - 0.45f * _mouthOpen, 1.0f + 0.3f * _mouthOpen, 1.0f});
    _mouthCover->SetLocalScale({1.0f, 1.0f - _mouthOpen, 1.0f});
}

}  // namespace presentation
