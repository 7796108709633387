#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "AudioDecoder.h"

namespace songimport {

// A song as every later stage sees it, whatever its file: mono at one rate and one loudness, so
// the chart does not depend on the sample rate or the playback level.
struct AnalysisAudio {
    static constexpr int kRate = 22050;
    static constexpr double kBlockSeconds = 0.05;
    // Blocks this far below the track's loud level count as silence (music fading, a pause).
    static constexpr double kAudibleRangeDb = 40.0;
    // The loud level (95th percentile of the block levels) is brought here.
    static constexpr double kTargetDb = -14.0;
    // The longest song taken: about 110 MB of analysis samples.
    static constexpr double kMaxSeconds = 30.0 * 60.0;

    AudioInfo info;  // frames as decoded (the header's count is in headerFrames)
    long long headerFrames = 0;
    std::vector<float> samples;
    std::vector<std::uint8_t> audible;  // per block of kBlockSeconds
    bool silent = true;                 // nothing above the floor of the format's noise

    [[nodiscard]] double Seconds() const { return static_cast<double>(samples.size()) / kRate; }
    [[nodiscard]] bool AudibleAt(double seconds) const;
};

// Decodes, mixes to mono, resamples to kRate and normalises the loudness. onDecoded, when given,
// sees every mono block at the file's own rate first. An empty string or the reason the file
// cannot be used, in one line.
[[nodiscard]] std::string LoadAnalysisAudio(
    const std::filesystem::path& path, AnalysisAudio& out,
    const std::function<void(std::span<const float>, int sampleRate)>& onDecoded = {});

}  // namespace songimport
