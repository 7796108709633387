/*
 * Turns mono samples into beat times with aubio, then turns those times into a gap-free grid. Feed
 * collects samples into hops, RunHop passes each full hop to aubio and records reported beats, and
 * Finish hands the list over. RegularBeats works on such a list alone: it drops the unsteady
 * start, repairs the spacing between beats, extends both ends and smooths the result.
 */
#include "BeatTracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace songimport {

namespace {
constexpr double kWindowSeconds = 0.0232;
constexpr double kHopSeconds = 0.0116;
constexpr std::size_t kMinBeats = 8;
// The tempo the grid trusts lies between these (beats per second).
constexpr double kShortestBeat = 60.0 / 240.0;
constexpr double kLongestBeat = 60.0 / 40.0;

// Median of up to nine intervals centred on i, so one hole or double detection does not distort
// the period. At i = 0 only intervals 0 to 4 exist and the third smallest is returned. Needs a
// non-empty list and i inside it.
double LocalPeriod(const std::vector<double>& intervals, std::size_t i) {
    const std::size_t from = i >= 4 ? i - 4 : 0;
    const std::size_t to = std::min(intervals.size(), i + 5);
    std::vector<double> around(intervals.begin() + static_cast<std::ptrdiff_t>(from),
                               intervals.begin() + static_cast<std::ptrdiff_t>(to));
    std::nth_element(around.begin(),
                     around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2), around.end());
    return around[around.size() / 2];
}
// aubio reports beats on its hop grid (11.6 ms) and re-phases now and then, so single beats
// wander by a hop or two; notes snapped to them would wander with them. Each beat is replaced by
// the straight line through its neighbours (four either side), which keeps tempo changes.
std::vector<double> Smoothed(const std::vector<double>& beats) {
    constexpr std::size_t kSide = 4;
    std::vector<double> smooth(beats.size());
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const std::size_t from = i >= kSide ? i - kSide : 0;
        const std::size_t to = std::min(beats.size(), i + kSide + 1);
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        const auto n = static_cast<double>(to - from);
        for (std::size_t j = from; j < to; ++j) {
            const auto x = static_cast<double>(j) - static_cast<double>(i);
            sx += x;
            sy += beats[j];
            sxx += x * x;
            sxy += x * beats[j];
        }
        // Near the ends the window is lopsided, so sx is not zero: for the first of many beats x
        // runs 0 to 4, giving 5 * 30 - 10 * 10 = 50. A lone beat gives 0, and with slope 0 it
        // keeps its own time.
        const double denominator = n * sxx - sx * sx;
        const double slope = denominator > 0.0 ? (n * sxy - sx * sy) / denominator : 0.0;
        smooth[i] = (sy - slope * sx) / n;  // the line at x = 0, beat i itself
    }
    // Each beat has its own fitted line, so neighbours could meet or swap. A minimum step of 1 ms
    // keeps the grid strictly ascending, which the binary search and the division by the beat
    // period in Snap rely on.
    for (std::size_t i = 1; i < smooth.size(); ++i)
        smooth[i] = std::max(smooth[i], smooth[i - 1] + 1e-3);
    return smooth;
}

}  // namespace

// Owns the aubio objects. The null checks matter because a failed tracker creation destroys this
// with the vectors never allocated.
struct BeatTracker::Aubio {
    aubio_tempo_t* tempo = nullptr;
    fvec_t* input = nullptr;
    fvec_t* output = nullptr;
    ~Aubio() {
        if (tempo != nullptr)
            del_aubio_tempo(tempo);
        if (input != nullptr)
            del_fvec(input);
        if (output != nullptr)
            del_fvec(output);
    }
};

// Sizes are rounded in the log domain: at 44100 Hz a hop of 511.6 samples becomes 512, and at
// 48000 Hz 556.8 also becomes 512. On a rate below 1 or a refusal by aubio the constructor returns
// early and Valid() stays false.
BeatTracker::BeatTracker(int sampleRate) {
    auto powerOfTwoNear = [](double samples) {
        return std::lround(std::exp2(std::round(std::log2(std::max(samples, 1.0)))));
    };
    const long hop = powerOfTwoNear(kHopSeconds * sampleRate);
    const long window = powerOfTwoNear(kWindowSeconds * sampleRate);
    if (sampleRate < 1)
        return;
    auto aubio = std::make_unique<Aubio>();
    aubio->tempo = new_aubio_tempo("default", static_cast<uint_t>(window), static_cast<uint_t>(hop),
                                   static_cast<uint_t>(sampleRate));
    if (aubio->tempo == nullptr)
        return;
    _hop = static_cast<std::size_t>(hop);
    aubio->input = new_fvec(static_cast<uint_t>(hop));
    aubio->output = new_fvec(1);
    _aubio = std::move(aubio);
}

BeatTracker::~BeatTracker() = default;

// Call only when Valid(). The fill position survives between calls, so blocks may have any length;
// a block of 4096 at hop 512 runs eight hops.
void BeatTracker::Feed(std::span<const float> mono) {
    for (float sample : mono) {
        _aubio->input->data[_filled++] = sample;
        if (_filled == _hop)
            RunHop();
    }
}

// Moves the list out, so call it once, after the last Feed. Samples short of a full hop at the end
// are not analysed.
std::vector<double> BeatTracker::Finish() {
    return std::move(_beats);
}

void BeatTracker::RunHop() {
    _filled = 0;
    aubio_tempo_do(_aubio->tempo, _aubio->input, _aubio->output);
    if (_aubio->output->data[0] != 0.0f) {
        const double t = aubio_tempo_get_last_s(_aubio->tempo);
        // Only a time later than the last one is stored, which keeps the list strictly ascending.
        if (t >= 0.0 && (_beats.empty() || t > _beats.back()))
            _beats.push_back(t);
    }
}

// The tracker is causal and needs a few seconds to lock; its first beats wander. The first run
// of kMinBeats steady beats is where it has the tempo; the grid before it is extrapolated back.
std::size_t FirstSteadyBeat(const std::vector<double>& beats) {
    // Eight beats give seven intervals, and all must lie within 8% of their median: around 0.5 s
    // that means 0.46 to 0.54 s. With no such run the result is 0 and the whole list is used.
    for (std::size_t i = 0; i + kMinBeats <= beats.size(); ++i) {
        std::vector<double> run;
        for (std::size_t j = i + 1; j < i + kMinBeats; ++j)
            run.push_back(beats[j] - beats[j - 1]);
        std::vector<double> sorted = run;
        std::nth_element(sorted.begin(),
                         sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                         sorted.end());
        const double median = sorted[sorted.size() / 2];
        if (std::all_of(run.begin(), run.end(),
                        [median](double d) { return std::abs(d - median) <= 0.08 * median; }))
            return i;
    }
    return 0;
}

std::vector<double> RegularBeats(const std::vector<double>& tracked, double clipSeconds) {
    if (tracked.size() < kMinBeats)
        return {};
    // At least kMinBeats beats remain after this cut, so intervals is never empty and the index
    // size() - 1 below is valid.
    const std::vector<double> beats(
        tracked.begin() + static_cast<std::ptrdiff_t>(FirstSteadyBeat(tracked)), tracked.end());
    std::vector<double> intervals;
    for (std::size_t i = 1; i < beats.size(); ++i)
        intervals.push_back(beats[i] - beats[i - 1]);
    std::vector<double> grid{beats.front()};
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const double period = std::clamp(LocalPeriod(intervals, i), kShortestBeat, kLongestBeat);
        // The gap is measured from the last grid beat, not from beats[i]. After a dropped double
        // detection the next gap therefore still starts at the beat that was kept.
        const double gap = beats[i + 1] - grid.back();
        if (gap < 0.6 * period)
            continue;  // a double detection
        // A gap of 1.53 s at a period of 0.5 s gives three steps of 0.51 s. Dividing the remaining
        // distance by the remaining steps makes the last one land on the tracked beat.
        const long steps = std::max(1L, std::lround(gap / period));
        for (long s = 1; s <= steps; ++s)
            grid.push_back(grid.back() +
                           (beats[i + 1] - grid.back()) / static_cast<double>(steps - s + 1));
    }
    const double first = std::clamp(LocalPeriod(intervals, 0), kShortestBeat, kLongestBeat);
    std::vector<double> before;
    // Collected backwards in time from the first beat, hence the reverse iterators in the insert.
    // Stops before going below zero.
    for (double t = grid.front() - first; t >= 0.0; t -= first)
        before.push_back(t);
    grid.insert(grid.begin(), before.rbegin(), before.rend());
    const double last =
        std::clamp(LocalPeriod(intervals, intervals.size() - 1), kShortestBeat, kLongestBeat);
    for (double t = grid.back() + last; t < clipSeconds; t += last)
        grid.push_back(t);
    return Smoothed(grid);
}

}  // namespace songimport
