/*
 * Evaluates a keyed curve at a normalised time. Sample finds the two keys around the time and
 * blends them in the way the earlier key asks for, with Tangent supplying the slopes of smooth
 * segments. Both rely on keys in time order, which SortKeys establishes, so it has to run after
 * keys are changed.
 */
#include "engine/anim/AnimationTrack.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Tangent (value per normalised time) at key i for smooth segments.
float Tangent(const std::vector<Keyframe>& keys, std::size_t i) {
    if (i == 0 || i + 1 >= keys.size()) {
        return 0.0f;
    }
    const Keyframe& prev = keys[i - 1];
    const Keyframe& key = keys[i];
    const Keyframe& next = keys[i + 1];
    const float before = key.time - prev.time;
    const float after = next.time - key.time;
    if (before <= 0.0f || after <= 0.0f) {
        return 0.0f;  // beside a jump
    }
    const float slopeBefore = (key.value - prev.value) / before;
    const float slopeAfter = (next.value - key.value) / after;
    if (slopeBefore * slopeAfter <= 0.0f) {
        return 0.0f;  // a turning point or a plateau stays flat
    }
    // Three times the gentler slope keeps each segment monotone (Fritsch and Carlson).
    const float limit = 3.0f * std::min(std::fabs(slopeBefore), std::fabs(slopeAfter));
    // With slopes 1 and 9 over equal gaps the mean is 5, but the limit is 3, so the tangent is 3.
    const float slope = (next.value - prev.value) / (before + after);
    return std::clamp(slope, -limit, limit);
}

}  // namespace

float AnimationTrack::Sample(float normalizedTime) const {
    if (keys.empty()) {
        return 0.0f;
    }
    const float t = normalizedTime;
    // Written so that NaN lands on the first key.
    if (!(t > keys.front().time)) {
        return keys.front().value;
    }
    if (!(t < keys.back().time)) {
        return keys.back().value;
    }
    // Finds the first key later than t, so at a jump the last of the equal-time keys starts the
    // segment. The checks above ensure that such a key exists and that span is above zero.
    const auto next = std::upper_bound(keys.begin() + 1, keys.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const auto i = static_cast<std::size_t>(next - keys.begin()) - 1;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    const float span = b.time - a.time;
    const float u = (t - a.time) / span;
    switch (a.interpolation) {
        case KeyInterpolation::Step:
            return a.value;
        case KeyInterpolation::Linear:
            return a.value + (b.value - a.value) * u;
        case KeyInterpolation::Smooth: {
            // Tangents are per unit of clip time; times span they become per unit of u, as the
            // Hermite weights need.
            const float m0 = Tangent(keys, i) * span;
            const float m1 = Tangent(keys, i + 1) * span;
            const float u2 = u * u;
            const float u3 = u2 * u;
            return (2.0f * u3 - 3.0f * u2 + 1.0f) * a.value + (u3 - 2.0f * u2 + u) * m0 +
                   (-2.0f * u3 + 3.0f * u2) * b.value + (u3 - u2) * m1;
        }
    }
    return a.value;
}

// Non-finite keys go first because a NaN time would break the ordering the sort requires.
// Stability keeps the two sides of a jump in their given order.
void AnimationTrack::SortKeys() {
    std::erase_if(
        keys, [](const Keyframe& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); });
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace engine
