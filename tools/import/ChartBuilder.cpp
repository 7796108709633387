#include "ChartBuilder.h"

#include <algorithm>
#include <cmath>

namespace songimport {

namespace {

// Where a note sits in the beat: on it, on the beat's main division (the half-beat, or the
// triplet thirds in a shuffle or 6/8), on the fine division (quarter or sixth), or elsewhere.
enum class Place { Beat, Division, Fine, OffGrid };

struct Grid {
    std::vector<double> beats;
    int parts = 2;  // 2: straight time, 3: triplet time
};

struct Snapped {
    double seconds = 0.0;
    Place place = Place::OffGrid;
};

[[nodiscard]] bool OnDivision(Place place) {
    return place == Place::Beat || place == Place::Division;
}

Snapped Snap(const Grid& grid, double t, double snapSeconds) {
    const auto next = std::upper_bound(grid.beats.begin(), grid.beats.end(), t);
    if (next == grid.beats.begin() || next == grid.beats.end())
        return {t, Place::OffGrid};
    const double from = *std::prev(next);
    const double period = *next - from;
    const long fine = 2L * grid.parts;
    const long step = std::lround((t - from) / period * static_cast<double>(fine));
    const double at = from + static_cast<double>(step) * period / static_cast<double>(fine);
    if (std::abs(at - t) > snapSeconds)
        return {t, Place::OffGrid};
    const Place place = step % fine == 0 ? Place::Beat
                        : step % 2 == 0  ? Place::Division
                                         : Place::Fine;
    return {at, place};
}

float Weight(Place place) {
    switch (place) {
        case Place::Beat:
            return 1.0f;
        case Place::Division:
            return 0.8f;
        case Place::Fine:
            return 0.45f;
        case Place::OffGrid:
            break;
    }
    return 0.3f;
}

double ShareOnDivisions(const Grid& grid, const std::vector<Candidate>& clear, double snapSeconds) {
    std::size_t on = 0;
    for (const Candidate& c : clear)
        on += OnDivision(Snap(grid, c.seconds, snapSeconds).place) ? 1 : 0;
    return clear.empty() ? 0.0 : static_cast<double>(on) / static_cast<double>(clear.size());
}

// What "strong" means on this track: most of its detections lie below it.
float ReferenceStrength(const std::vector<Candidate>& candidates) {
    std::vector<float> strengths;
    for (const Candidate& c : candidates)
        strengths.push_back(c.strength);
    if (strengths.empty())
        return 1.0f;
    const auto at = strengths.begin() + static_cast<std::ptrdiff_t>(0.9 * (strengths.size() - 1));
    std::nth_element(strengths.begin(), at, strengths.end());
    return *at > 0.0f ? *at : 1.0f;
}

float DescriptorNear(const ChartInput& input, double t) {
    if (input.hopSeconds <= 0.0 || input.descriptor.empty())
        return 0.0f;
    const long centre = std::lround(t / input.hopSeconds);
    float peak = 0.0f;
    for (long h = centre - 2; h <= centre + 2; ++h) {
        if (h >= 0 && h < static_cast<long>(input.descriptor.size()))
            peak = std::max(peak, input.descriptor[static_cast<std::size_t>(h)]);
    }
    return peak;
}

double PeriodAt(const std::vector<double>& beats, double t) {
    auto next = std::upper_bound(beats.begin(), beats.end(), t);
    if (next == beats.end())
        --next;
    if (next == beats.begin())
        ++next;
    return *next - *std::prev(next);
}

// Beat notes for the audible beats of one stretch without notes, every k-th beat, starting at the
// beat that lines them up with the strongest pulses. The beat is carried on from the music before
// the stretch (after it, at the start of the song), as a player would keep time: inside a
// stretch without attacks the tracker's beats drift.
void FillStretch(const ChartInput& input, const std::vector<double>& beats,
                 const ChartSettings& settings, double from, double to, bool openStart,
                 bool openEnd, float reference, std::vector<Candidate>& out) {
    const double anchorTime = openStart ? to : from;
    auto anchor = std::lower_bound(beats.begin(), beats.end(), anchorTime);
    if (anchor == beats.end())
        --anchor;
    if (!openStart && anchor != beats.begin() && *anchor > anchorTime + 0.05)
        --anchor;
    // The tempo over the last bars, not the last beat: a small error grows over a long stretch.
    const auto index = static_cast<std::size_t>(anchor - beats.begin());
    const std::size_t span = openStart ? std::min<std::size_t>(16, beats.size() - 1 - index)
                                       : std::min<std::size_t>(16, index);
    const double period =
        span > 0 ? std::abs(beats[openStart ? index + span : index - span] - beats[index]) /
                       static_cast<double>(span)
                 : PeriodAt(beats, *anchor);
    const long every = std::max(1L, std::lround(settings.fillEverySeconds / period));
    const double margin = 0.5 * static_cast<double>(every) * period;
    const double lo = openStart ? from : from + margin;
    const double hi = openEnd ? to - 0.05 : to - margin;
    std::vector<double> inside;
    const double first = *anchor + std::ceil((lo - *anchor) / period - 1e-9) * period;
    for (double t = first; t <= hi; t += period)
        inside.push_back(t);
    if (inside.empty())
        return;
    std::size_t bestPhase = 0;
    float bestSum = -1.0f;
    for (std::size_t phase = 0; phase < static_cast<std::size_t>(every); ++phase) {
        float sum = 0.0f;
        for (std::size_t i = phase; i < inside.size(); i += static_cast<std::size_t>(every))
            sum += DescriptorNear(input, inside[i]);
        if (sum > bestSum) {
            bestSum = sum;
            bestPhase = phase;
        }
    }
    for (std::size_t i = bestPhase; i < inside.size(); i += static_cast<std::size_t>(every)) {
        if (!input.audible || !input.audible(inside[i]))
            continue;
        const float strength =
            std::clamp(DescriptorNear(input, inside[i]) / reference, 0.02f, 1.0f);
        out.push_back({inside[i], strength, 0.001f});
    }
}

// aubio places its beats a little off the attacks (about 17 ms early on clean material); the grid
// is moved by the median distance of the clear attacks from it, so snapping keeps them in place.
//
// Then the division: straight, unless clearly more of the clear attacks sit on triplet thirds
// (a shuffle, 6/8, or a tracker that settled on a beat of three notes).
Grid FitGrid(std::vector<double> beats, const std::vector<Candidate>& clear,
             const ChartSettings& settings) {
    Grid grid{std::move(beats), 2};
    std::vector<double> offsets;
    for (const Candidate& c : clear) {
        const Snapped s = Snap(grid, c.seconds, settings.snapSeconds);
        if (OnDivision(s.place))
            offsets.push_back(c.seconds - s.seconds);
    }
    if (offsets.size() < 8)
        return grid;
    std::nth_element(offsets.begin(),
                     offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2),
                     offsets.end());
    const double shift = offsets[offsets.size() / 2];
    for (double& b : grid.beats)
        b += shift;
    const double straight = ShareOnDivisions(grid, clear, settings.snapSeconds);
    const Grid triplets{grid.beats, 3};
    if (ShareOnDivisions(triplets, clear, settings.snapSeconds) >=
        straight + settings.tripletMargin)
        grid.parts = 3;
    return grid;
}

}  // namespace

Chart BuildChart(const ChartInput& input, const ChartSettings& settings, const PickSettings& pick) {
    std::vector<Candidate> playable;
    for (const Candidate& c : input.candidates) {
        if (c.seconds >= settings.leadInSeconds && c.seconds < input.clipSeconds)
            playable.push_back(c);
    }
    const float reference = ReferenceStrength(playable);
    const bool gridded = !input.beats.empty();
    std::vector<Candidate> clear;  // what the grid is fitted to
    for (const Candidate& c : playable) {
        if (c.strength >= 0.5f * reference)
            clear.push_back(c);
    }
    const Grid grid = gridded ? FitGrid(input.beats, clear, settings) : Grid{};
    const std::vector<double>& beats = grid.beats;
    std::vector<Candidate> placed;
    std::vector<Candidate> offGrid;  // taken back where the chart would otherwise fall silent
    for (const Candidate& c : playable) {
        const float strength = std::min(c.strength / reference, 4.0f);
        if (strength < settings.minStrength)
            continue;
        if (!gridded) {
            placed.push_back({c.seconds, strength, 1.0f});
            continue;
        }
        const Snapped s = Snap(grid, c.seconds, settings.snapSeconds);
        const bool onDivision = OnDivision(s.place);
        if (s.seconds < settings.leadInSeconds)
            continue;
        if (!onDivision && strength < settings.offGridMinStrength) {
            offGrid.push_back({c.seconds, strength, 1.0f});
            continue;
        }
        placed.push_back({s.seconds, strength, Weight(s.place)});
    }
    const std::vector<TrackOnset> picked = PickOnsets(placed, input.clipSeconds, pick);

    // Kept notes go first into each later pick (their weight dwarfs the rest), so what follows
    // only takes room the attacks left.
    auto longStretches = [&](const std::vector<TrackOnset>& notes, double longer) {
        std::vector<std::pair<double, double>> stretches;
        double from = settings.leadInSeconds;
        for (std::size_t i = 0; i <= notes.size(); ++i) {
            const double to = i < notes.size() ? notes[i].timestamp : input.clipSeconds;
            if (to - from > longer)
                stretches.emplace_back(from, to);
            from = to;
        }
        return stretches;
    };
    auto kept = [](const std::vector<TrackOnset>& notes) {
        std::vector<Candidate> out;
        for (const TrackOnset& o : notes)
            out.push_back({o.timestamp, o.strength, 1000.0f});
        return out;
    };
    std::vector<Candidate> rescued = kept(picked);
    for (const auto& [from, to] : longStretches(picked, settings.rescueAfterSeconds)) {
        for (const Candidate& c : offGrid) {
            if (c.seconds > from && c.seconds < to)
                rescued.push_back(c);
        }
    }
    const std::vector<TrackOnset> attacks = PickOnsets(rescued, input.clipSeconds, pick);

    std::vector<Candidate> all = kept(attacks);
    std::size_t fills = 0;
    if (gridded) {
        for (const auto& [from, to] : longStretches(attacks, settings.fillAfterSeconds))
            FillStretch(input, beats, settings, from, to, from == settings.leadInSeconds,
                        to == input.clipSeconds, reference, all);
    }
    Chart chart;
    chart.notes = PickOnsets(all, input.clipSeconds, pick);
    for (const TrackOnset& o : chart.notes) {
        if (gridded) {
            chart.onGrid += OnDivision(Snap(grid, o.timestamp, 1e-6).place) ? 1 : 0;
        }
        const bool attack = std::binary_search(
            attacks.begin(), attacks.end(), o,
            [](const TrackOnset& a, const TrackOnset& b) { return a.timestamp < b.timestamp; });
        fills += attack ? 0 : 1;
    }
    chart.filled = fills;
    chart.triplets = grid.parts == 3;
    return chart;
}

}  // namespace songimport
