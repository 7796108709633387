#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace songimport {

struct AudioInfo {
    int sampleRate = 0;
    int channels = 0;
    long long frames = 0;
    [[nodiscard]] double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    }
};

// Decodes a file libsndfile can read (WAV, FLAC, OGG Vorbis/Opus, MP3, ...) and streams it as
// mono blocks, so a long song never sits in memory whole. Returns an empty string or the reason
// the file cannot be used, in one line.
[[nodiscard]] std::string DecodeMono(const std::filesystem::path& path,
                                     const std::function<void(const AudioInfo&)>& onInfo,
                                     const std::function<void(std::span<const float>)>& onBlock);

}  // namespace songimport
