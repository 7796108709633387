#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioDecoder.h"
#include "ChartBuilder.h"
#include "OnsetAnalyzer.h"
#include "OnsetPicker.h"

namespace songimport {

struct ImportOptions {
    std::filesystem::path audio;
    std::filesystem::path outDir;  // empty: beside the audio file
    std::string name;              // empty: the audio file's stem
    int price = 0;
    bool unlockeableByGems = false;
    // The player's library: the audio is copied beside the chart, so the song keeps playing
    // when the original moves.
    bool copyAudio = false;
    AnalysisSettings analysis;
    PickSettings pick;
    ChartSettings chart;
    // Seconds of audio decoded so far, for a front end that shows the import's progress from
    // another thread; none is kept when null.
    std::atomic<double>* decodedSeconds = nullptr;
};

// Fewer notes than this is no chart to play.
constexpr std::size_t kMinPlayableNotes = 10;

struct ImportResult {
    std::string error;  // empty on success; one line otherwise
    std::vector<std::string> warnings;
    AudioInfo info;              // frames as decoded
    long long headerFrames = 0;  // what the file's header claimed
    std::vector<TrackOnset> onsets;
    std::size_t candidates = 0;       // aubio's detections before the chart was made
    std::size_t onGrid = 0;           // notes on the beats or their main division (half or third)
    bool triplets = false;            // the beat was found to divide in three
    std::size_t filled = 0;           // notes placed on the beat in stretches without attacks
    double bpm = 0.0;                 // median tempo of the beat grid, 0 when none was found
    std::filesystem::path trackFile;  // <stem>.onsets.json
    std::filesystem::path entryFile;  // <stem>.song.json
    std::filesystem::path audioFile;  // the copy, with copyAudio
    // Processor time of decode + analysis + chart: what the speed is, whatever else the
    // machine is doing.
    double analysisSeconds = 0.0;
};

// Analyses one song and writes its onset track and its catalogue entry (and the audio's copy).
// Every file is written beside its target and renamed into place only when the analysis
// succeeded, the entry last, so a failure leaves nothing behind.
[[nodiscard]] ImportResult Import(const ImportOptions& options);

// The analysis alone: decode, detect, track the beat, make the chart. Fills everything but the
// files, or error.
[[nodiscard]] ImportResult Analyse(const std::filesystem::path& audio,
                                   const AnalysisSettings& analysis, const PickSettings& pick,
                                   const ChartSettings& chart = {},
                                   std::atomic<double>* decodedSeconds = nullptr);

}  // namespace songimport
