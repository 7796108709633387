#include "gameplay/judging/OffsetCalibration.h"

#include <algorithm>
#include <cmath>

namespace gameplay {

namespace {

// The median of the first count values, which it reorders.
double MedianOf(double* values, std::size_t count) {
    double* middle = values + count / 2;
    std::nth_element(values, middle, values + count);
    if (count % 2 == 1) {
        return *middle;
    }
    const double upper = *middle;
    const double lower = *std::max_element(values, middle);
    return (lower + upper) / 2.0;
}

// 1.4826 x MAD estimates the standard deviation of a normal scatter.
constexpr double kMadToSigma = 1.4826;

}  // namespace

void OffsetCalibration::AddClick(double seconds) {
    if (_clickCount < _clicks.size()) {
        _clicks[_clickCount++] = seconds;
    }
}

void OffsetCalibration::AddTap(double seconds) {
    if (_tapCount < _taps.size()) {
        _taps[_tapCount++] = seconds;
    }
}

void OffsetCalibration::Clear() {
    _clickCount = 0;
    _tapCount = 0;
}

OffsetCalibration::Result OffsetCalibration::Measure() const {
    Result result;
    if (_clickCount == 0 || _tapCount <= kIgnoredTaps) {
        return result;
    }
    std::array<double, kMaxTaps> late{};
    std::size_t count = 0;
    for (std::size_t i = kIgnoredTaps; i < _tapCount; ++i) {
        const double tap = _taps[i];
        // Clicks are in order: the nearest is at the first one not before the tap, or just
        // before it.
        const double* clicks = _clicks.data();
        const double* next = std::lower_bound(clicks, clicks + _clickCount, tap);
        double nearest = next == clicks + _clickCount ? *(next - 1) : *next;
        if (next != clicks && std::fabs(tap - *(next - 1)) < std::fabs(tap - nearest)) {
            nearest = *(next - 1);
        }
        late[count++] = (tap - nearest) * 1000.0;
    }
    result.tapsUsed = count;
    if (count < kMinTapsMeasured) {
        return result;
    }
    const std::array<double, kMaxTaps> taps = late;
    const double median = MedianOf(late.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
        late[i] = std::fabs(late[i] - median);
    }
    result.spreadMs = kMadToSigma * MedianOf(late.data(), count);
    result.tooScattered = result.spreadMs > kMaxSpreadMs;
    result.measured = !result.tooScattered;
    // The median finds the taps that answer the clicks; their mean then says where they are
    // with about half the median's error on a handful of taps, strays left out.
    const double reach = kInlierSpreads * result.spreadMs;
    double sum = 0.0;
    std::size_t inliers = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::fabs(taps[i] - median) <= reach) {
            sum += taps[i];
            ++inliers;
        }
    }
    result.offsetMs = inliers > 0 ? sum / static_cast<double>(inliers) : median;
    return result;
}

}  // namespace gameplay
