#pragma once

#include <vector>

namespace songimport {

// How well detected onsets match known ones: each known onset can be matched by at most one
// detection within +-windowSeconds.
struct OnsetScore {
    int matched = 0;
    int falseAlarms = 0;
    int missed = 0;
    double meanOffsetSeconds = 0.0;  // detection minus true time, over the matched pairs
    [[nodiscard]] double Precision() const {
        return matched + falseAlarms > 0 ? static_cast<double>(matched) / (matched + falseAlarms)
                                         : 0.0;
    }
    [[nodiscard]] double Recall() const {
        return matched + missed > 0 ? static_cast<double>(matched) / (matched + missed) : 0.0;
    }
    [[nodiscard]] double FMeasure() const {
        const double p = Precision();
        const double r = Recall();
        return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
    }
};

// Both lists ascending, in seconds.
[[nodiscard]] OnsetScore ScoreOnsets(const std::vector<double>& known,
                                     const std::vector<double>& detected, double windowSeconds);

}  // namespace songimport
