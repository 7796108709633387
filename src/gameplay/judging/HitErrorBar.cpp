/*
 * Keeps recent hit errors in a ring buffer: Record overwrites the oldest slot once it is full,
 * while At and MedianMs work out their answers from the stored entries without changing them.
 */
#include "gameplay/judging/HitErrorBar.h"

#include <algorithm>

namespace gameplay {

void HitErrorBar::Record(double lateSeconds, double nowSeconds) {
    _entries[_next] = {static_cast<float>(lateSeconds * 1000.0), nowSeconds};
    _next = (_next + 1) % kMarks;
    _count = std::min(_count + 1, kMarks);
}

HitErrorBar::Mark HitErrorBar::At(std::size_t newestFirst, double nowSeconds) const {
    if (newestFirst >= _count) {
        return {};
    }
    // Adding kMarks before subtracting keeps the unsigned index from wrapping: with _next at 0,
    // newestFirst 0 reads slot 19.
    const Entry& e = _entries[(_next + kMarks - 1 - newestFirst) % kMarks];
    const double age = std::max(0.0, nowSeconds - e.atSeconds);
    const auto opacity = static_cast<float>(std::clamp(1.0 - age / kFadeSeconds, 0.0, 1.0));
    return {e.lateMs, opacity};
}

float HitErrorBar::MedianMs() const {
    if (_count == 0) {
        return 0.0f;
    }
    std::array<float, kMarks> values{};
    for (std::size_t i = 0; i < _count; ++i) {
        values[i] = _entries[i].lateMs;
    }
    const auto end = values.begin() + static_cast<std::ptrdiff_t>(_count);
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(_count / 2);
    std::nth_element(values.begin(), middle, end);
    if (_count % 2 == 1) {
        return *middle;
    }
    // After nth_element the lower half stands before middle, so its largest is the other central
    // value: 10, 20, 30, 40 gives (20 + 30) / 2 = 25.
    return (*std::max_element(values.begin(), middle) + *middle) / 2.0f;
}

}  // namespace gameplay
