#pragma once

#include <cstdint>

namespace gameplay {

// Running average of the note speeds of one level, for the gem spawner: gems fall at about the
// speed of the notes around them. Answers a safe default until a usable average exists.
class SpeedAverageCalculator {
public:
    void Add(float newAdd);
    // _total / _count clamped to [1, 3]; _defaultValue while nothing positive has been added.
    [[nodiscard]] float GetAverage() const;
    void Reset();

    std::int32_t _count = 0;
    float _total = 0.0f;
    float _defaultValue = 2.0f;
};

}  // namespace gameplay
