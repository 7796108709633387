/*
 * Averages speeds from a running count and sum, without storing samples.
 */
#include "gameplay/notes/SpeedAverageCalculator.h"

#include "engine/core/Math.h"

namespace gameplay {

namespace {
constexpr float kMinAverageSpeed = 1.0f;
constexpr float kMaxAverageSpeed = 3.0f;
}  // namespace

void SpeedAverageCalculator::Add(float newAdd) {
    ++_count;
    _total += newAdd;
}

float SpeedAverageCalculator::GetAverage() const {
    // Also keeps the division below away from a zero count.
    if (_count < 1 || _total <= 0.0f) {
        return _defaultValue;
    }
    // Speeds 4 and 5 average 4.5, which is returned as 3.
    return engine::Clamp(_total / static_cast<float>(_count), kMinAverageSpeed, kMaxAverageSpeed);
}

void SpeedAverageCalculator::Reset() {
    _count = 0;
    _total = 0.0f;
}

}  // namespace gameplay
