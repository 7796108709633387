#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace engine {

// A deterministic audio clock: a playing voice moves by dt × pitch at the start of each frame
// and wraps when looping; it reads exactly 0 in the frame of a play from 0.
class HeadlessAudioOutput final : public AudioOutput {
public:
    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, std::shared_ptr<AudioClip> clip, double fromSeconds) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Seek(VoiceId voice, double seconds) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetVolume(VoiceId voice, float volume) override;
    [[nodiscard]] double Position(VoiceId voice) const override;
    [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
    void BeginFrame(float dtSeconds) override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0.0;
        float pitch = 1.0f;
        bool loop = false;
        bool playing = false;
        bool used = false;
    };
    Voice* Find(VoiceId voice);
    [[nodiscard]] const Voice* Find(VoiceId voice) const;

    std::vector<Voice> _voices;
};

}  // namespace engine
