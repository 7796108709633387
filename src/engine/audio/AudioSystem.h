#pragma once

#include "engine/audio/HeadlessAudioOutput.h"

namespace engine {

// Routes audio sources to the output in use: the headless clock unless the platform sets one.
class AudioSystem {
public:
    [[nodiscard]] AudioOutput& Output() { return _output != nullptr ? *_output : _headless; }
    // The platform's output; it must outlive every audio source. nullptr restores headless.
    void SetOutput(AudioOutput* output) { _output = output; }
    void BeginFrame(float dtSeconds) { Output().BeginFrame(dtSeconds); }
    // Scales every source's volume: the player's music volume, all the game's sound being its
    // music. A source takes a change at its next play or volume change.
    void SetVolumeScale(float scale) { _volumeScale = scale; }
    [[nodiscard]] float VolumeScale() const { return _volumeScale; }

private:
    HeadlessAudioOutput _headless;
    AudioOutput* _output = nullptr;
    float _volumeScale = 1.0f;
};

}  // namespace engine
