/*
 * Thins detections to a playable set greedily. Candidates are tried from the strongest down, and
 * each is kept only if it breaks neither the gap nor the two window limits against those already
 * kept. A rejected candidate is not tried again, so the order of strength times weight decides the
 * outcome. The kept times live in a sorted set for quick neighbour lookups, and the survivors are
 * finally put in time order and given lengths and relative strengths.
 */
#include "OnsetPicker.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <set>

namespace songimport {

namespace {

// Spacings are compared with a little slack: 1.9 - 1.6 is not quite 0.3 in binary.
constexpr double kSlackSeconds = 1e-6;

// Would adding t put more than maxPerWindow onsets inside one window? Only runs of
// maxPerWindow + 1 consecutive onsets that include t need a look.
bool WindowAllows(const std::set<double>& kept, double t, int maxPerWindow, double windowSeconds) {
    // Zero or less switches the limit off.
    if (maxPerWindow <= 0)
        return true;
    std::vector<double> around;
    auto after = kept.lower_bound(t);
    auto before = after;
    // Neighbours further away than this cannot share a run of maxPerWindow + 1 with t. Inserting
    // at the front keeps the list ascending.
    for (int i = 0; i < maxPerWindow && before != kept.begin(); ++i)
        around.insert(around.begin(), *--before);
    around.push_back(t);
    for (int i = 0; i < maxPerWindow && after != kept.end(); ++i)
        around.push_back(*after++);
    const auto run = static_cast<std::size_t>(maxPerWindow) + 1;
    for (std::size_t first = 0; first + run <= around.size(); ++first) {
        // With three per 1 s and 0.0, 0.3 and 0.6 kept, adding 0.9 makes four onsets span 0.9 s
        // and is refused; adding 1.0 makes them span the full second and is allowed.
        if (around[first + run - 1] - around[first] < windowSeconds - kSlackSeconds)
            return false;
    }
    return true;
}

// The set is sorted, so only the nearest onset on each side matters. One at exactly t is found by
// lower_bound with a distance of 0.
bool GapAllows(const std::set<double>& kept, double t, double minGap) {
    auto after = kept.lower_bound(t);
    if (after != kept.end() && *after - t < minGap - kSlackSeconds)
        return false;
    if (after != kept.begin() && t - *std::prev(after) < minGap - kSlackSeconds)
        return false;
    return true;
}

}  // namespace

std::vector<TrackOnset> PickOnsets(const std::vector<Candidate>& candidates, double clipSeconds,
                                   const PickSettings& settings) {
    std::vector<Candidate> inside;
    for (const Candidate& c : candidates) {
        // A NaN time would break the ordering that the set and the sort rely on.
        if (std::isfinite(c.seconds) && c.seconds >= 0.0 && c.seconds < clipSeconds)
            inside.push_back(c);
    }
    // Stable, so candidates of equal rank keep their input order and the result is repeatable.
    std::stable_sort(inside.begin(), inside.end(), [](const Candidate& a, const Candidate& b) {
        return a.strength * a.weight > b.strength * b.weight;
    });
    // Turns the average into a count per window: 2.75 * 4 = 11 onsets in 4 s. The small addend
    // keeps a product just below a whole number from losing one, and 0 switches the rule off.
    const int perAverage =
        settings.maxPerSecond > 0.0
            ? static_cast<int>(std::floor(settings.maxPerSecond * settings.averageSeconds + 1e-9))
            : 0;
    std::set<double> kept;
    std::vector<Candidate> chosen;
    for (const Candidate& c : inside) {
        if (!GapAllows(kept, c.seconds, settings.minGapSeconds))
            continue;
        if (!WindowAllows(kept, c.seconds, settings.maxPerWindow, settings.windowSeconds))
            continue;
        if (!WindowAllows(kept, c.seconds, perAverage, settings.averageSeconds))
            continue;
        kept.insert(c.seconds);
        chosen.push_back(c);
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const Candidate& a, const Candidate& b) { return a.seconds < b.seconds; });
    // Measured over the kept onsets alone and without the weight, so the strongest note in the
    // track gets exactly 1.
    float strongest = 0.0f;
    for (const Candidate& c : chosen)
        strongest = std::max(strongest, c.strength);
    std::vector<TrackOnset> track;
    track.reserve(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const double next = i + 1 < chosen.size() ? chosen[i + 1].seconds : clipSeconds;
        // If no kept onset has a positive strength, all get 1. The floor on the next line keeps
        // the others above 0.
        const float strength = strongest > 0.0f ? chosen[i].strength / strongest : 1.0f;
        track.push_back({chosen[i].seconds, next - chosen[i].seconds, std::max(strength, 1e-3f)});
    }
    return track;
}

}  // namespace songimport
