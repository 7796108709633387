#pragma once

#include <cstddef>
#include <vector>

#include "gameplay/level/Onset.h"

namespace gameplay {

// A song's rhythm data: its onsets in ascending timestamp order.
// Read-only once built; the game asks it only for the onsets inside the audio clip.
class OnsetTrack {
public:
    OnsetTrack() = default;
    // Sorts the onsets by timestamp (stable), so a hand-made track needs no care.
    explicit OnsetTrack(std::vector<Onset> onsets);

    // Appends, in ascending order, every onset with 0 <= timestamp <= endTimeSeconds.
    void GetOnsets(float endTimeSeconds, std::vector<Onset>& out) const;
    [[nodiscard]] std::vector<Onset> GetOnsets(float endTimeSeconds) const;

    [[nodiscard]] const std::vector<Onset>& Onsets() const { return _onsets; }
    [[nodiscard]] std::size_t Count() const { return _onsets.size(); }

private:
    std::vector<Onset> _onsets;
};

}  // namespace gameplay
