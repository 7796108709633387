#pragma once

#include <array>
#include <cstddef>

namespace gameplay {

// What the hit-error bar shows, without the drawing: the last twenty hits as signed times
// (negative: early, positive: late), their median, and each mark's age so that it fades out.
// Fixed storage: recording a hit never allocates.
class HitErrorBar {
public:
    static constexpr std::size_t kMarks = 20;
    static constexpr double kFadeSeconds = 5.0;  // a mark is gone this long after its hit

    struct Mark {
        float lateMs = 0.0f;
        float opacity = 0.0f;  // 1 when new, falling linearly to 0 at kFadeSeconds
    };

    // One hit, lateSeconds after the note's centre met the line, at nowSeconds (game time).
    void Record(double lateSeconds, double nowSeconds);
    void Clear() { _count = 0; }

    // Marks kept, newest first (index 0); they are kept when faded out too.
    [[nodiscard]] std::size_t Count() const { return _count; }
    [[nodiscard]] Mark At(std::size_t newestFirst, double nowSeconds) const;
    // The median of the kept marks, ms; 0 with none.
    [[nodiscard]] float MedianMs() const;

private:
    struct Entry {
        float lateMs;
        double atSeconds;
    };
    std::array<Entry, kMarks> _entries{};
    std::size_t _next = 0;  // where the next hit goes
    std::size_t _count = 0;
};

}  // namespace gameplay
