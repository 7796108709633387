#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "AudioDecoder.h"
#include "OnsetAnalyzer.h"
#include "OnsetPicker.h"

namespace songimport {

struct ImportOptions {
    std::filesystem::path audio;
    std::filesystem::path outDir;  // empty: beside the audio file
    std::string name;              // empty: the audio file's stem
    int price = 0;
    bool unlockeableByGems = false;
    AnalysisSettings analysis;
    PickSettings pick;
};

struct ImportResult {
    std::string error;  // empty on success; one line otherwise
    AudioInfo info;
    std::vector<TrackOnset> onsets;
    std::size_t candidates = 0;       // aubio's detections before the picker thinned them
    std::filesystem::path trackFile;  // <stem>.onsets.json
    std::filesystem::path entryFile;  // <stem>.song.json
    // Processor time of decode + detection + picking: what the speed is, whatever else the
    // machine is doing.
    double analysisSeconds = 0.0;
};

// Analyses one song and writes its onset track and its catalogue entry. Both files are written
// beside their targets and renamed into place only when the analysis succeeded, so a failure
// leaves nothing behind.
[[nodiscard]] ImportResult Import(const ImportOptions& options);

// The analysis alone: decode, detect, pick. Fills info, onsets and analysisSeconds or error.
[[nodiscard]] ImportResult Analyse(const std::filesystem::path& audio,
                                   const AnalysisSettings& analysis, const PickSettings& pick);

}  // namespace songimport
