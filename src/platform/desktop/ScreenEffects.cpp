/*
 * Runs two fading timers, one for a shake and one for an edge glow, and turns them into numbers
 * for drawing. Shake and FlashEdges start a timer, Advance runs both down, and the const methods
 * give the offset or alpha for a screen size, scaled by Strength.
 */
#include "platform/desktop/ScreenEffects.h"

#include <algorithm>
#include <cmath>

namespace platform::desktop {

void ScreenEffects::Shake(float seconds, float amplitudeFraction) {
    if (_reducedMotion) {
        return;
    }
    // A new shake replaces the one under way; a negative time becomes 0, which ShakeOffset reads
    // as no shake.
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

namespace {
// The shorter side of a window at full strength, and the least strength of a small one.
constexpr float kFullStrengthSidePx = 720.0f;
constexpr float kLeastStrength = 0.4f;
}  // namespace

float ScreenEffects::Strength(float screenWidth, float screenHeight) {
    const float side = std::min(screenWidth, screenHeight);
    if (!std::isfinite(side)) {
        return kLeastStrength;
    }
    // A 360 px side gives 0.5; a 200 px one gives 0.28, raised to 0.4.
    return std::clamp(side / kFullStrengthSidePx, kLeastStrength, 1.0f);
}

engine::Vector2 ScreenEffects::ShakeOffset(float screenWidth, float screenHeight) const {
    if (_shakeLeft <= 0.0f || _shakeTotal <= 0.0f) {
        return {};
    }
    // Two incommensurate wobbles fading out: reads as a thud, not as a vibration pattern.
    const float fade = _shakeLeft / _shakeTotal;
    // With 0.006 on a 1080x1920 screen, halfway through, this is 1080 * 0.006 * 1 * 0.5 = 3.24
    // pixels.
    const float a = _shakeAmplitude * screenWidth * Strength(screenWidth, screenHeight) * fade;
    return {a * std::sin(_shakePhase * 97.0f), a * std::cos(_shakePhase * 71.0f)};
}

engine::Vector2 ScreenEffects::ShakePixels(float screenWidth, float screenHeight) const {
    const engine::Vector2 offset = ShakeOffset(screenWidth, screenHeight);
    auto whole = [](float v) {
        const float r = std::round(v);
        // -0.3 rounds to -0, which equals 0, so plain 0 is returned.
        return r == 0.0f ? 0.0f : r;
    };
    return {whole(offset.x), whole(offset.y)};
}

float ScreenEffects::EdgeAlpha(float screenWidth, float screenHeight) const {
    return _flashTotal > 0.0f ? Strength(screenWidth, screenHeight) * _flashLeft / _flashTotal
                              : 0.0f;
}

}  // namespace platform::desktop
