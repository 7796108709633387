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
// mono blocks. onInfo gets the header's figures (its frame count may be wrong: a cut OGG
// claims ages, a cut MP3 its full length), onBlock each block until it returns false. Returns an
// empty string or the reason the file cannot be used, in one line.
[[nodiscard]] std::string DecodeMono(const std::filesystem::path& path,
                                     const std::function<void(const AudioInfo&)>& onInfo,
                                     const std::function<bool(std::span<const float>)>& onBlock);

}  // namespace songimport
