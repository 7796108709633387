#pragma once

#include <string>

namespace gameplay {

class SongNote;

// The outcome of one successful tap: the note, the points it earned (a whole number when the
// scorer made it) and how good it was (1 on the band's centre line, 0 at its edge).
struct HitInfo {
    SongNote* note = nullptr;
    float reward = 0.0f;
    float howGoodWasHit = 0.0f;

    HitInfo() = default;
    HitInfo(SongNote* note, float reward, float howGoodWasHit)
        : note(note), reward(reward), howGoodWasHit(howGoodWasHit) {}

    // "Reward: 1 / How good: 0.75" — diagnostics only.
    [[nodiscard]] std::string ToString() const;
};

}  // namespace gameplay
