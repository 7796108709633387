#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "OnsetAnalyzer.h"
#include "OnsetPicker.h"

namespace songimport {

// How detections become a chart a player can follow: on the beat, not too dense, and never
// long without a note while the music plays.
struct ChartSettings {
    // No note this early: the player needs a moment, and file starts carry artefacts.
    double leadInSeconds = 1.0;
    // A detection this close to the half-beat (or quarter-beat; thirds and sixths in triplet
    // time) grid is moved onto it.
    double snapSeconds = 0.04;
    // The beat is taken as divided in three when this much larger a share of the clear attacks
    // lies on its thirds than on its halves.
    double tripletMargin = 0.2;
    // Quarter-beat and off-grid detections are kept only when at least this strong (relative to
    // the track's strong onsets): syncopation worth playing, not noise between the beats.
    float offGridMinStrength = 0.6f;
    // Weaker detections than this (same scale) are reverb and bleed, not attacks.
    float minStrength = 0.03f;
    // A stretch longer than this without a note takes back the off-grid attacks it had (the
    // beat tracker may have lost the beat there)...
    double rescueAfterSeconds = 0.8;
    // ...and a stretch of audible music longer than this still without one gets notes on the
    // beat...
    double fillAfterSeconds = 2.0;
    // ...about this far apart (a whole number of beats).
    double fillEverySeconds = 1.0;
};

struct ChartInput {
    std::vector<Candidate> candidates;
    std::vector<double> beats;      // a regular grid over the clip (RegularBeats); may be empty
    std::vector<float> descriptor;  // the onset detection function, one value per hop
    double hopSeconds = 0.0;
    std::function<bool(double seconds)> audible;
    double clipSeconds = 0.0;
};

struct Chart {
    std::vector<TrackOnset> notes;
    std::size_t onGrid = 0;  // notes on a beat or its main division (half-beat or third)
    bool triplets = false;   // the beat divides in three here
    std::size_t filled = 0;  // notes placed on the beat where nothing was detected
};

[[nodiscard]] Chart BuildChart(const ChartInput& input, const ChartSettings& chart,
                               const PickSettings& pick);

}  // namespace songimport
