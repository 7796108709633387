#pragma once

#include <cstdint>
#include <memory>
#include <optional>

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
    // While a voice plays, the seconds of sound the device has played, read at the call (not
    // at the frame's start): the host times its frames by it, so a stall moves the notes by
    // what the music moved. Nothing when no voice plays, or for an output without a clock of
    // its own (the headless one follows the frames it is given).
    [[nodiscard]] virtual std::optional<double> PlayingClockSeconds() const { return std::nullopt; }
};

}  // namespace engine
