#pragma once

#include <cstdint>
#include <string>

namespace gameplay {

// One difficulty, authored content, read-only while the game runs.
// _id indexes every per-song highscore array (0, 1, 2); _speedMultiplier is the starting pitch
// of the song and shortens the notes' look-ahead.
struct Difficult {
    std::string _name;
    std::int32_t _id = 0;
    float _speedMultiplier = 1.0f;
};

}  // namespace gameplay
