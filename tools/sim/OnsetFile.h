#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gameplay/level/Onset.h"

namespace sim {

struct OnsetFile {
    std::vector<gameplay::Onset> onsets;
    std::optional<float> lengthSeconds;  // the audio's length when the file gives it
};

// Reads an onset track: a JSON list of timestamps, a list of objects with "timestamp"
// ("length" and "strength" optional), or an object holding such a list under "onsets"
// (with an optional "duration" or "length" in seconds). Returns the reason on failure.
[[nodiscard]] std::optional<OnsetFile> ReadOnsetFile(const std::string& path, std::string& error);

// A metronome: one onset per beat from 0 up to (not including) lengthSeconds.
[[nodiscard]] std::vector<gameplay::Onset> MetronomeOnsets(float bpm, float lengthSeconds);

}  // namespace sim
