#pragma once

#include <vector>

#include "OnsetAnalyzer.h"

namespace songimport {

// What makes a chart playable: no two notes closer than minGapSeconds, no more than
// maxPerWindow notes in any stretch of windowSeconds (a burst), and on average no more than
// maxPerSecond over any averageSeconds. The loops speed the song up to twice its pitch, so the
// average is what a player meets there doubled.
struct PickSettings {
    double minGapSeconds = 0.3;
    int maxPerWindow = 3;
    double windowSeconds = 1.0;
    double maxPerSecond = 2.75;
    double averageSeconds = 4.0;
};

// One onset of a track: clip seconds, seconds to the next onset (to the clip's end for the
// last), and the detection strength relative to the track's strongest onset, in (0, 1].
struct TrackOnset {
    double timestamp = 0.0;
    double length = 0.0;
    float strength = 0.0f;
};

// Keeps the detections that fit the playability rules, the ones with the largest strength times
// weight first (so a weak echo never pushes out the hit it follows), and returns them ascending.
// Detections outside [0, clipSeconds) are dropped.
[[nodiscard]] std::vector<TrackOnset> PickOnsets(const std::vector<Candidate>& candidates,
                                                 double clipSeconds, const PickSettings& settings);

}  // namespace songimport
