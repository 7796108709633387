#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

// The device side of audio sources: one voice per source. Positions are clip seconds.
// The headless output is a pure clock; the desktop output mixes real samples and reports the
// position the player hears.
class AudioOutput {
public:
    using VoiceId = std::uint32_t;

    virtual ~AudioOutput() = default;
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    virtual void Play(VoiceId voice, std::shared_ptr<AudioClip> clip, double fromSeconds) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Seek(VoiceId voice, double seconds) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    [[nodiscard]] virtual double Position(VoiceId voice) const = 0;
    [[nodiscard]] virtual bool IsPlaying(VoiceId voice) const = 0;
    // Called at the start of every frame with its duration.
    virtual void BeginFrame(float dtSeconds) = 0;
};

}  // namespace engine
