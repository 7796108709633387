#pragma once

#include "engine/core/Math.h"

namespace platform::desktop {

// The desktop's stand-in for a phone's haptics: a brief shake of the whole picture (medium
// impact) and a red glow at the screen's edges (failure). Advanced in game time by the renderer.
class ScreenEffects {
public:
    void Shake(float seconds = 0.12f, float amplitudeFraction = 0.006f);
    void FlashEdges(float seconds = 0.35f);
    void Advance(float dtSeconds);
    // The player's reduced motion: no shake and no flash from now on (one under way stops).
    void SetReducedMotion(bool reduced);
    [[nodiscard]] bool ReducedMotion() const { return _reducedMotion; }

    // Offset of the picture in pixels for a screen of that size.
    [[nodiscard]] engine::Vector2 ShakeOffset(float screenWidth, float screenHeight) const;
    // The same in whole pixels, as the picture moves. Never -0: frames are told apart by the
    // offset's bits, and a fading shake rounds to either zero.
    [[nodiscard]] engine::Vector2 ShakePixels(float screenWidth, float screenHeight) const;
    // 0..1, how strong the edge glow is now on a screen of that size.
    [[nodiscard]] float EdgeAlpha(float screenWidth, float screenHeight) const;
    // 0..1, how strong both are in a window of that size: full from a phone-sized window up,
    // less in a small one, which the eye takes in whole, so that the same shake and glow
    // would read as much stronger there.
    [[nodiscard]] static float Strength(float screenWidth, float screenHeight);
    [[nodiscard]] bool IsShaking() const { return _shakeLeft > 0.0f; }

private:
    float _shakeLeft = 0.0f;
    float _shakeTotal = 0.0f;
    float _shakeAmplitude = 0.0f;
    float _shakePhase = 0.0f;
    float _flashLeft = 0.0f;
    float _flashTotal = 0.0f;
    bool _reducedMotion = false;
};

}  // namespace platform::desktop
