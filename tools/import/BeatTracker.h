#pragma once

#include <memory>
#include <span>
#include <vector>

namespace songimport {

// aubio's tempo tracker on the decoded audio at the file's own rate, with aubiotrack's sizes
// (1024 and 512 at 44.1 and 48 kHz: the powers of two nearest 23 ms and 11.6 ms). The full band
// keeps the hi-hats and cymbals the tracker leans on, and a player's `aubiotrack` agrees with the
// chart's grid. It follows tempo changes itself.
class BeatTracker {
public:
    explicit BeatTracker(int sampleRate);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    [[nodiscard]] bool Valid() const { return _aubio != nullptr; }
    void Feed(std::span<const float> mono);
    // Every beat found, ascending, in seconds.
    [[nodiscard]] std::vector<double> Finish();

private:
    void RunHop();

    struct Aubio;
    std::unique_ptr<Aubio> _aubio;
    std::size_t _hop = 0;
    std::size_t _filled = 0;
    std::vector<double> _beats;
};

// A beat grid over a whole clip from tracked beats: holes where the tracker lost the beat are
// filled at the local period, double detections dropped, and the grid runs on at the ends.
// Empty when there are too few beats to speak of a tempo.
[[nodiscard]] std::vector<double> RegularBeats(const std::vector<double>& beats,
                                               double clipSeconds);

}  // namespace songimport
