/*
 * Sorts the onsets once at construction, so that a query can walk from the front and stop early.
 */
#include "gameplay/level/OnsetTrack.h"

#include <algorithm>
#include <utility>

namespace gameplay {

OnsetTrack::OnsetTrack(std::vector<Onset> onsets) : _onsets(std::move(onsets)) {
    std::stable_sort(_onsets.begin(), _onsets.end(),
                     [](const Onset& a, const Onset& b) { return a.timestamp < b.timestamp; });
}

void OnsetTrack::GetOnsets(float endTimeSeconds, std::vector<Onset>& out) const {
    for (const Onset& onset : _onsets) {
        // The ascending order makes every later onset too late as well. With timestamps -1, 0, 2,
        // 5 and an end of 2, the loop skips -1, appends 0 and 2, and stops at 5.
        if (onset.timestamp > endTimeSeconds) {
            break;
        }
        if (onset.timestamp >= 0.0f) {
            out.push_back(onset);
        }
    }
}

std::vector<Onset> OnsetTrack::GetOnsets(float endTimeSeconds) const {
    std::vector<Onset> out;
    GetOnsets(endTimeSeconds, out);
    return out;
}

}  // namespace gameplay
