#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Decoded samples of a clip, read on demand; a desktop backend streams from it.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    [[nodiscard]] virtual std::int64_t FrameCount() const = 0;
    [[nodiscard]] virtual int Channels() const = 0;
    [[nodiscard]] virtual int SampleRate() const = 0;
    // Reads up to `frames` interleaved float frames from startFrame; returns frames read.
    virtual std::int64_t Read(std::int64_t startFrame, float* interleaved, std::int64_t frames) = 0;
};

// A piece of audio: its length and format, and where its samples come from (a file path the
// backend opens, or a PcmSource). Headless runs need only the length.
class AudioClip {
public:
    AudioClip(std::string name, float lengthSeconds, int channels = 2, int frequency = 44100)
        : _name(std::move(name)),
          _lengthSeconds(lengthSeconds),
          _channels(channels),
          _frequency(frequency) {}

    [[nodiscard]] const std::string& Name() const { return _name; }
    [[nodiscard]] float Length() const { return _lengthSeconds; }
    [[nodiscard]] int Channels() const { return _channels; }
    [[nodiscard]] int Frequency() const { return _frequency; }
    [[nodiscard]] std::int64_t Samples() const {
        return static_cast<std::int64_t>(static_cast<double>(_lengthSeconds) * _frequency);
    }

    [[nodiscard]] const std::string& FilePath() const { return _filePath; }
    void SetFilePath(std::string path) { _filePath = std::move(path); }
    [[nodiscard]] const std::shared_ptr<PcmSource>& Source() const { return _source; }
    void SetSource(std::shared_ptr<PcmSource> source) { _source = std::move(source); }

private:
    std::string _name;
    float _lengthSeconds;
    int _channels;
    int _frequency;
    std::string _filePath;
    std::shared_ptr<PcmSource> _source;
};

}  // namespace engine
