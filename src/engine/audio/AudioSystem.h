#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/audio/HeadlessAudioOutput.h"

namespace engine {

class AudioSource;

// What a source's sound is to the player, each with its own volume: the song, or the game's
// own sounds (clicks, cues).
enum class AudioBus : std::uint8_t { Music, Effects };

// Routes audio sources to the output in use: the headless clock unless the platform sets one.
class AudioSystem {
public:
    [[nodiscard]] AudioOutput& Output() { return _output != nullptr ? *_output : _headless; }
    // The platform's output; it must outlive every audio source. nullptr restores headless.
    void SetOutput(AudioOutput* output) { _output = output; }
    void BeginFrame(float dtSeconds) { Output().BeginFrame(dtSeconds); }
    // Scales the volume of every source on the bus (the player's music and effects volumes),
    // sources already playing included.
    void SetVolumeScale(AudioBus bus, float scale);
    [[nodiscard]] float VolumeScale(AudioBus bus) const { return _scales[Index(bus)]; }
    // The music's.
    void SetVolumeScale(float scale) { SetVolumeScale(AudioBus::Music, scale); }
    [[nodiscard]] float VolumeScale() const { return VolumeScale(AudioBus::Music); }

    // Sources say they are there, so a volume change reaches them at once.
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

private:
    static std::size_t Index(AudioBus bus) { return static_cast<std::size_t>(bus); }

    HeadlessAudioOutput _headless;
    AudioOutput* _output = nullptr;
    std::array<float, 2> _scales{1.0f, 1.0f};
    std::vector<AudioSource*> _sources;
};

}  // namespace engine
