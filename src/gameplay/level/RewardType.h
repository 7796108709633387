#pragma once

#include <cstdint>

namespace gameplay {

// What a rewarded advertisement grants. The values are stable: ad flows are bound to them.
enum class RewardType : std::int32_t {
    GetMoreGems = 0,      // extra gems on the win screen
    ContinuePlaying = 1,  // continue a lost level
    UnlockSong = 2,       // unlock a song
};

}  // namespace gameplay
