#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "platform/desktop/ChunkQueue.h"
#include "platform/desktop/ClipReader.h"
#include "platform/desktop/DeviceClock.h"
#include "platform/desktop/SeqLock.h"

namespace platform::desktop {

// Audio sources on an SDL audio device. A decoder thread streams each voice's clip in chunks
// (libsndfile), the device callback mixes them with libsamplerate doing the pitch, and the
// position the game reads is the clip position the player hears: the device clock interpolated
// between callbacks, less the output latency. It is sampled once at the start of each frame, so
// every read within a frame agrees, and it never runs backwards except where a loop wraps.
// The callback never locks, allocates or touches files.
class SdlAudioOutput final : public engine::AudioOutput {
public:
    struct Options {
        int sampleRate = 44100;      // the demo songs' rate: no resampling at pitch 1
        int bufferFrames = 512;      // at most 512: a tap is heard within about 11 ms
        double offsetSeconds = 0.0;  // extra output delay the player measured
    };
    // Called on the audio thread at the start of each callback (diagnostics and benchmarks).
    using CallbackProbe = void (*)(void* context, double nowSeconds, std::int64_t framesBefore,
                                   int frames);

    // The opened device, or nullptr and a reason when there is none.
    static std::unique_ptr<SdlAudioOutput> Open(const Options& options, std::string& error);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, std::shared_ptr<engine::AudioClip> clip, double fromSeconds) override;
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

    // Shifts every position the game reads back by this much real time.
    void SetOffsetSeconds(double seconds) { _offsetSeconds = seconds; }
    void SetCallbackProbe(CallbackProbe probe, void* context);
    // Stops or restarts the device itself, as a phone does for an app in the background: no
    // sound, and the positions the game reads hold still.
    void SetDevicePaused(bool paused);

    [[nodiscard]] int SampleRate() const { return _sampleRate; }
    [[nodiscard]] int BufferFrames() const { return _bufferFrames; }
    // Time between a frame leaving the callback and the player hearing it, as far as SDL tells.
    [[nodiscard]] double LatencySeconds() const {
        return static_cast<double>(_latencyFrames) / _sampleRate;
    }
    [[nodiscard]] const DeviceClock& Clock() const { return *_clock; }
    // Device frames heard at nowSeconds (the clock less the latency and the offset).
    [[nodiscard]] double HeardFramesAt(double nowSeconds) const;
    // The monotonic clock every time stamp here uses.
    [[nodiscard]] static double NowSeconds();

    static constexpr int kMaxVoices = 32;

private:
    enum class State : std::uint8_t { Stopped, Playing };

    // What one callback played of a voice: `frames` device frames from deviceStart, moving
    // through the clip at clipPerDevice clip frames per device frame from clipStart.
    struct Segment {
        std::int64_t deviceStart = 0;
        std::int64_t frames = 0;
        double clipStart = 0.0;
        double clipPerDevice = 0.0;
    };
    static constexpr int kHistory = 8;
    // The audio thread's account of a voice, published to the game thread.
    struct Track {
        std::uint32_t generation = 0;
        std::int32_t count = 0;  // segments recorded in this generation, up to kHistory kept
        std::int64_t clipFrames = 0;
        std::int32_t clipRate = 0;
        std::int32_t ended = 0;
        std::int64_t endDeviceFrame = 0;
        std::array<Segment, kHistory> segments{};
    };

    struct Voice {
        // Game thread.
        bool used = false;
        std::shared_ptr<engine::AudioClip> clip;
        bool playing = false;
        bool paused = false;
        bool loop = false;
        float pitch = 1.0f;
        double position = 0.0;      // clip seconds, as read this frame
        double startSeconds = 0.0;  // where the current generation starts
        std::uint32_t generation = 0;
        // Game thread → audio thread.
        std::atomic<std::uint64_t> control{0};  // generation << 8 | state
        std::atomic<float> pitchShared{1.0f};
        std::atomic<float> volumeShared{1.0f};
        std::atomic<bool> loopShared{false};
        // Decoder → audio thread.
        ChunkQueue chunks;
        // Audio thread only.
        std::uint32_t audioGeneration = 0;
        void* resampler = nullptr;  // SRC_STATE*
        bool resampling = false;
        int chunkOffset = 0;
        double clipPosition = -1.0;  // clip frame of the next device frame; < 0 before the first
        bool ended = false;
        Track track;
        // Audio thread → game thread.
        SeqLock<Track> published;
    };

    // One voice's request to the decoder; guarded by _decodeMutex.
    struct DecodeRequest {
        std::shared_ptr<engine::AudioClip> clip;
        std::int64_t startFrame = 0;
        double startSeconds = 0.0;
        std::uint32_t generation = 0;
        bool active = false;
    };
    // The decoder thread's own state for a voice.
    struct DecoderVoice {
        std::shared_ptr<engine::AudioClip> clip;
        ClipReader reader;
        std::uint32_t generation = 0;
        std::int64_t readFrame = 0;
        bool active = false;
        bool done = false;
    };

    SdlAudioOutput() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    void Mix(float* out, int frames);
    // Renders one voice into _voiceBuffer; returns the frames made.
    int RenderVoice(Voice& voice, int frames, float pitch);
    void Publish(Voice& voice, std::int64_t deviceStart, int produced, float pitch);
    void DecoderLoop();
    void FillChunks(DecoderVoice& decoder, Voice& voice);
    // Starts a new generation of the voice: the decoder seeks, the callback drops older chunks.
    void Restart(Voice& voice, double fromSeconds, State state);
    [[nodiscard]] double ComputePosition(const Voice& voice, double heardFrames, bool& ended) const;
    Voice* Find(VoiceId id);
    [[nodiscard]] const Voice* Find(VoiceId id) const;

    std::uint32_t _device = 0;
    int _sampleRate = 48000;
    int _bufferFrames = 512;
    std::int64_t _latencyFrames = 512;
    double _offsetSeconds = 0.0;
    std::unique_ptr<DeviceClock> _clock;
    double _lastHeardFrames = 0.0;
    std::array<Voice, kMaxVoices> _voices;

    // Audio thread.
    std::int64_t _framesWritten = 0;
    std::vector<float> _voiceBuffer;
    std::atomic<CallbackProbe> _probe{nullptr};
    std::atomic<void*> _probeContext{nullptr};

    // Decoder thread.
    std::thread _decoder;
    std::mutex _decodeMutex;
    std::condition_variable _decodeWake;
    bool _quit = false;
    std::array<DecodeRequest, kMaxVoices> _requests;
    std::array<DecoderVoice, kMaxVoices> _decoders;
};

}  // namespace platform::desktop
