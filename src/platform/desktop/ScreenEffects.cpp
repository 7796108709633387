#include "platform/desktop/ScreenEffects.h"

#include <algorithm>
#include <cmath>

namespace platform::desktop {

void ScreenEffects::Shake(float seconds, float amplitudeFraction) {
    if (_reducedMotion) {
        return;
    }
    _shakeLeft = _shakeTotal = std::max(seconds, 0.0f);
    _shakeAmplitude = amplitudeFraction;
}

void ScreenEffects::SetReducedMotion(bool reduced) {
    _reducedMotion = reduced;
    if (reduced) {
        _shakeLeft = 0.0f;
        _flashLeft = 0.0f;
    }
}

void ScreenEffects::FlashEdges(float seconds) {
    if (_reducedMotion) {
        return;
    }
    _flashLeft = _flashTotal = std::max(seconds, 0.0f);
}

void ScreenEffects::Advance(float dtSeconds) {
    _shakeLeft = std::max(0.0f, _shakeLeft - dtSeconds);
    _flashLeft = std::max(0.0f, _flashLeft - dtSeconds);
    _shakePhase += dtSeconds;
}

engine::Vector2 ScreenEffects::ShakeOffset(float screenWidth) const {
    if (_shakeLeft <= 0.0f || _shakeTotal <= 0.0f) {
        return {};
    }
    // Two incommensurate wobbles fading out: reads as a thud, not as a vibration pattern.
    const float fade = _shakeLeft / _shakeTotal;
    const float a = _shakeAmplitude * screenWidth * fade;
    return {a * std::sin(_shakePhase * 97.0f), a * std::cos(_shakePhase * 71.0f)};
}

float ScreenEffects::EdgeAlpha() const {
    return _flashTotal > 0.0f ? _flashLeft / _flashTotal : 0.0f;
}

}  // namespace platform::desktop
