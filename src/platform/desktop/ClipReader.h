#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace platform::desktop {

// Reads a clip's frames as stereo float from where it is asked, on the decoder thread: from
// the clip's file through libsndfile (any format it reads: WAV, FLAC, Ogg Vorbis, ...) or from
// the clip's PcmSource. Mono is doubled, channels past the second are dropped.
class ClipReader {
public:
    struct FileInfo {
        std::int64_t frames = 0;
        int channels = 0;
        int sampleRate = 0;
    };
    // What libsndfile makes of an audio file without decoding it; false when it cannot read it
    // or it has no frames.
    static bool Probe(const std::string& path, FileInfo& info);

    ClipReader() = default;
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    // False, with a reason, when the clip has neither a readable file nor a source.
    bool Open(const engine::AudioClip& clip, std::string& error);
    void Close();
    [[nodiscard]] bool IsOpen() const { return _file != nullptr || _source != nullptr; }

    void Seek(std::int64_t frame);
    // Up to `frames` stereo frames into `stereo`; fewer at the end of the clip, or when the
    // clip cannot be read further (Failed).
    std::int64_t Read(float* stereo, std::int64_t frames);
    // The clip stopped short of its length (a damaged file); Error says where.
    [[nodiscard]] bool Failed() const { return _failed; }
    [[nodiscard]] const std::string& Error() const { return _error; }

    [[nodiscard]] std::int64_t FrameCount() const { return _frameCount; }
    [[nodiscard]] int SampleRate() const { return _sampleRate; }

private:
    void* _file = nullptr;  // SNDFILE*, kept out of the header
    std::shared_ptr<engine::PcmSource> _source;
    std::string _name;  // the file, or the clip's name
    bool _failed = false;
    std::string _error;
    std::int64_t _frameCount = 0;
    std::int64_t _position = 0;
    int _channels = 0;
    int _sampleRate = 0;
    std::vector<float> _scratch;
};

}  // namespace platform::desktop
