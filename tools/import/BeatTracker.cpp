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

double LocalPeriod(const std::vector<double>& intervals, std::size_t i) {
    const std::size_t from = i >= 4 ? i - 4 : 0;
    const std::size_t to = std::min(intervals.size(), i + 5);
    std::vector<double> around(intervals.begin() + static_cast<std::ptrdiff_t>(from),
                               intervals.begin() + static_cast<std::ptrdiff_t>(to));
    std::nth_element(around.begin(),
                     around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2), around.end());
    return around[around.size() / 2];
}
}  // namespace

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

void BeatTracker::Feed(std::span<const float> mono) {
    for (float sample : mono) {
        _aubio->input->data[_filled++] = sample;
        if (_filled == _hop)
            RunHop();
    }
}

std::vector<double> BeatTracker::Finish() {
    return std::move(_beats);
}

void BeatTracker::RunHop() {
    _filled = 0;
    aubio_tempo_do(_aubio->tempo, _aubio->input, _aubio->output);
    if (_aubio->output->data[0] != 0.0f) {
        const double t = aubio_tempo_get_last_s(_aubio->tempo);
        if (t >= 0.0 && (_beats.empty() || t > _beats.back()))
            _beats.push_back(t);
    }
}

std::vector<double> RegularBeats(const std::vector<double>& beats, double clipSeconds) {
    if (beats.size() < kMinBeats)
        return {};
    std::vector<double> intervals;
    for (std::size_t i = 1; i < beats.size(); ++i)
        intervals.push_back(beats[i] - beats[i - 1]);
    std::vector<double> grid{beats.front()};
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const double period = std::clamp(LocalPeriod(intervals, i), kShortestBeat, kLongestBeat);
        const double gap = beats[i + 1] - grid.back();
        if (gap < 0.6 * period)
            continue;  // a double detection
        const long steps = std::max(1L, std::lround(gap / period));
        for (long s = 1; s <= steps; ++s)
            grid.push_back(grid.back() +
                           (beats[i + 1] - grid.back()) / static_cast<double>(steps - s + 1));
    }
    const double first = std::clamp(LocalPeriod(intervals, 0), kShortestBeat, kLongestBeat);
    std::vector<double> before;
    for (double t = grid.front() - first; t >= 0.0; t -= first)
        before.push_back(t);
    grid.insert(grid.begin(), before.rbegin(), before.rend());
    const double last =
        std::clamp(LocalPeriod(intervals, intervals.size() - 1), kShortestBeat, kLongestBeat);
    for (double t = grid.back() + last; t < clipSeconds; t += last)
        grid.push_back(t);
    return grid;
}

}  // namespace songimport
