/*
 * Pairs each known onset, in time order, with the nearest unused detection inside its window, then
 * counts pairs, misses and leftover detections.
 */
#include "OnsetScore.h"

#include <cmath>

namespace songimport {

OnsetScore ScoreOnsets(const std::vector<double>& known, const std::vector<double>& detected,
                       double windowSeconds) {
    OnsetScore score;
    std::vector<bool> used(detected.size(), false);
    double offsetSum = 0.0;
    std::size_t first = 0;  // detections before this index are too early for every later onset
    for (double k : known) {
        // Relies on known being ascending: the lower edge only moves forward, so skipped
        // detections never need another look.
        while (first < detected.size() && detected[first] < k - windowSeconds)
            ++first;
        std::size_t best = detected.size();
        for (std::size_t i = first; i < detected.size() && detected[i] <= k + windowSeconds; ++i) {
            if (used[i])
                continue;
            // On a tie the earlier detection stays. With a 0.05 s window, known onsets at 1.00 and
            // 1.04 and one detection at 1.03, the first takes it and the second counts as missed,
            // though it was closer.
            if (best == detected.size() || std::abs(detected[i] - k) < std::abs(detected[best] - k))
                best = i;
        }
        if (best == detected.size()) {
            ++score.missed;
        } else {
            used[best] = true;
            ++score.matched;
            offsetSum += detected[best] - k;
        }
    }
    // Each match uses up one detection, so this cannot go below zero.
    score.falseAlarms = static_cast<int>(detected.size()) - score.matched;
    if (score.matched > 0)
        score.meanOffsetSeconds = offsetSum / score.matched;
    return score;
}

}  // namespace songimport
