#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "boot/LevelBot.h"
#include "gameplay/level/Onset.h"

namespace sim {

// The window takes this size at this game time, mid-level.
struct ScreenResize {
    float atSeconds = 0.0f;
    int width = 1080;
    int height = 1920;
};

struct SimOptions {
    std::vector<gameplay::Onset> onsets;
    float lengthSeconds = 60.0f;  // the clip's length
    float speed = 1.0f;           // the difficulty's speed multiplier
    float fps = 60.0f;
    float jitterMs = 0.0f;
    float seconds = 60.0f;
    boot::LevelBot::Mode bot = boot::LevelBot::Mode::Perfect;
    float botSigmaMs = 30.0f;
    std::uint32_t seed = 1;
    bool judgeAtTapTime = true;  // false: taps judged at the frame's time
    bool hitErrorBar = false;    // the HUD's hit-error bar shown, so its frames are counted
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::vector<ScreenResize> resizes;  // in time order
};

struct Distribution {
    double mean = 0.0;
    double p99 = 0.0;
    double max = 0.0;
    double median = 0.0;
};

struct SimResult {
    std::int64_t onsets = 0;
    std::int64_t onsetsReported = 0;
    std::int64_t notesSpawned = 0;
    std::int64_t hits = 0;
    std::int64_t failedHits = 0;
    std::int64_t misses = 0;
    std::int64_t gemsSpawned = 0;
    std::int64_t gemsHit = 0;
    std::int64_t loops = 0;
    // Moves of the band the hit-area marker finished, one per loop.
    std::int64_t bandMoves = 0;
    double score = 0.0;
    double maxCombo = 0.0;
    std::optional<double> lostAtSeconds;
    std::optional<double> plantGrownAtSeconds;  // when the plant finished growing
    Distribution arrivalErrorMs;
    // How far from the centre line each hit was judged, as time: distance over the note's speed.
    Distribution tapErrorMs;
    // Of the notes launched once the band had moved at least once.
    Distribution arrivalErrorAfterBandMoveMs;
    Distribution heapAllocsPerFrame;  // resize frames left out
    std::int64_t layOuts = 0;         // of the playfield, after resizes
    double resizeFrameHeapAllocsMax = 0.0;
    Distribution frameCpuUs;
    std::int64_t frames = 0;
};

// Plays one level headless on the real scene, game manager and tap path, and measures it.
[[nodiscard]] SimResult RunSimulation(const SimOptions& options);

}  // namespace sim
