#pragma once

#include <cstdio>
#include <filesystem>

#include "OnsetAnalyzer.h"
#include "OnsetPicker.h"

namespace songimport {

// A developer's check of the analysis: every `<id>.truth.json` in a folder names its audio
// ("audio", relative to the folder) and lists its true onsets ("onsets", seconds). Each song is
// analysed `repeats` times with the given settings; `out` gets precision, recall and F-measure
// per song (one detection per true onset within +-50 ms) and the analysis speed as a multiple of
// real time per repetition, over all songs together. Writes no file. Returns 0, or 1 with a line
// on stderr when a truth file or its audio cannot be used.
[[nodiscard]] int EvaluateFolder(const std::filesystem::path& dir, int repeats,
                                 const AnalysisSettings& analysis, const PickSettings& pick,
                                 std::FILE* out);

}  // namespace songimport
