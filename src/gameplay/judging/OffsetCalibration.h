#pragma once

#include <array>
#include <cstddef>

namespace gameplay {

// The measuring core of the offset calibration: a click sounds on a steady beat, the player
// taps along, and the offset is how late their taps come after the clicks they answer: the
// mean of the taps near their median, so that a stray tap cannot pull it. The first few taps
// only find the beat. Times are in
// seconds on the game's clock; adding the result to the offset in use centres the next
// tapping-along near 0.
class OffsetCalibration {
public:
    static constexpr std::size_t kMaxClicks = 128;
    static constexpr std::size_t kMaxTaps = 128;
    static constexpr std::size_t kIgnoredTaps = 4;
    static constexpr std::size_t kMinTapsMeasured = 8;
    // Taps that scatter more than this (as a standard deviation) do not say where the player
    // hears the beat: the median of a handful of guesses is a guess.
    static constexpr double kMaxSpreadMs = 35.0;
    // A tap further from the median than this many spreads is a stray.
    static constexpr double kInlierSpreads = 3.0;

    struct Result {
        bool measured = false;      // false: too few taps, or too scattered to trust
        bool tooScattered = false;  // enough taps, but spreadMs is above kMaxSpreadMs
        double offsetMs = 0.0;      // median of tap minus click; positive: the taps come late
        double spreadMs = 0.0;  // how much the taps scatter (1.4826 x median absolute deviation)
        std::size_t tapsUsed = 0;
    };

    // Each click as it was scheduled to sound, in order; those beyond kMaxClicks are not kept.
    void AddClick(double seconds);
    // Each tap as the touch dates it; those beyond kMaxTaps are not kept.
    void AddTap(double seconds);
    void Clear();

    // Each tap after the ignored ones answers the click nearest it.
    [[nodiscard]] Result Measure() const;

    [[nodiscard]] std::size_t ClickCount() const { return _clickCount; }
    [[nodiscard]] std::size_t TapCount() const { return _tapCount; }

private:
    std::array<double, kMaxClicks> _clicks{};
    std::array<double, kMaxTaps> _taps{};
    std::size_t _clickCount = 0;
    std::size_t _tapCount = 0;
};

}  // namespace gameplay
