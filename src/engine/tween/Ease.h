#pragma once

namespace engine {

// Easing curves of tweens: each maps progress 0..1 to eased progress, 0 → 0 and 1 → 1.
// OutQuad is the default of every tween, as in the common tweening libraries.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack,
};

// Eased progress of t in [0, 1] (t outside is clamped).
[[nodiscard]] float Evaluate(Ease ease, float t);

}  // namespace engine
