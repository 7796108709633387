/*
 * Computes the easing curves as closed formulas on progress that is first clamped to 0..1.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Two mirrored halves that meet at 0.5: 2 * 0.25 and 1 - 2 * 0.25 are both 0.5.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) {
                return 4.0f * t * t * t;
            }
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InSine:
            // The end is returned as a constant because kPi is rounded, so the cosine may miss
            // exactly 0.
            return t >= 1.0f ? 1.0f : 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return t >= 1.0f ? 1.0f : std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return t >= 1.0f ? 1.0f : 0.5f * (1.0f - std::cos(kPi * t));
        case Ease::OutBack: {
            // The usual overshoot of about 10 %.
            constexpr float kOvershoot = 1.70158f;
            const float u = t - 1.0f;
            // At t = 0, u is -1 and the sum is 1 - 2.70158 + 1.70158 = 0. At t = 0.5 it is already
            // about 1.088, so callers must accept results above 1.
            return 1.0f + u * u * ((kOvershoot + 1.0f) * u + kOvershoot);
        }
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}

}  // namespace engine
