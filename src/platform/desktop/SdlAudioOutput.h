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
// The callback never locks, allocates or touches files; the decoder never logs (a clip that
// cannot be read ends, and the game thread says why).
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
    [[nodiscard]] std::optional<double> PlayingClockSeconds() const override;

    // Shifts every position the game reads back by this much real time. Within
    // ±kMaxOffsetSeconds (what the player may set) the position is that of the sound heard, as
    // long as the pitch changed or the decoder fell behind fewer than kHistory times in that
    // span; a negative offset reads ahead at the current pitch.
    void SetOffsetSeconds(double seconds) { _offsetSeconds = seconds; }
    // Once it returns, no callback uses the previous probe or context.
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
    // The clip seconds a voice was heard at when `heardFrames` device frames had been heard,
    // from what the callbacks played in its current request (diagnostics and tests).
    [[nodiscard]] double PositionAtHeardFrames(VoiceId voice, double heardFrames) const;
    // The monotonic clock every time stamp here uses.
    [[nodiscard]] static double NowSeconds();

    static constexpr int kMaxVoices = 32;
    static constexpr double kMaxOffsetSeconds = 0.5;

private:
    enum class State : std::uint8_t { Stopped, Playing };

    // A stretch the callbacks played of a voice: `frames` device frames from deviceStart,
    // moving through the clip at clipPerDevice clip frames per device frame from clipStart (not
    // wrapped at the loop point). Callbacks that go on at the same rate extend the last one, so
    // the history spans seconds unless the pitch changes or the decoder falls behind often.
    struct Segment {
        std::int64_t deviceStart = 0;
        std::int64_t frames = 0;
        double clipStart = 0.0;
        double clipPerDevice = 0.0;
    };
    static constexpr int kHistory = 32;
    // The audio thread's account of a voice, published to the game thread.
    struct Track {
        std::uint32_t generation = 0;
        std::int32_t count = 0;  // segments recorded in this generation, up to kHistory kept
        std::int64_t clipFrames = 0;
        std::int32_t clipRate = 0;
        std::int32_t ended = 0;
        std::int32_t failed = 0;  // ended because the clip could not be read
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
        std::shared_ptr<engine::AudioClip> warnedClip;  // its read failure was logged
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
        // Once a generation resamples it keeps the resampler, which holds input it has taken
        // but not yet played; its ratio is set as a step, so each callback runs at one rate.
        bool resampling = false;
        double ratio = 0.0;
        double clipPerDevice = 1.0;  // what the last render applied
        int chunkOffset = 0;
        double clipPosition = -1.0;  // clip frame of the next device frame; < 0 before the first
        bool ended = false;
        bool failed = false;
        Track track;
        // Audio thread → game thread.
        SeqLock<Track> published;
    };

    // One voice's request to the decoder, and why its clip could not be read; guarded by
    // _decodeMutex, which neither side holds while it reads or seeks a file.
    struct DecodeRequest {
        std::shared_ptr<engine::AudioClip> clip;
        double startSeconds = 0.0;
        std::uint32_t generation = 0;
        bool active = false;
        std::string failure;
        std::uint32_t failureGeneration = 0;
    };
    // The decoder thread's own state for a voice.
    struct DecoderVoice {
        std::shared_ptr<engine::AudioClip> clip;
        std::shared_ptr<engine::AudioClip> opened;  // the clip the reader has open
        ClipReader reader;
        std::uint32_t generation = 0;
        double startSeconds = 0.0;
        std::int64_t readFrame = 0;
        bool active = false;
        bool restart = false;  // a new request to open and seek to
        bool done = false;
        bool failed = false;  // the end marker still to be queued says so
    };

    SdlAudioOutput() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    void Mix(float* out, int frames);
    // Renders one voice into _voiceBuffer; returns the frames made.
    int RenderVoice(Voice& voice, int frames, float pitch);
    void Publish(Voice& voice, std::int64_t deviceStart, int produced);
    void DecoderLoop();
    void StartDecoding(DecoderVoice& decoder, std::size_t index);
    void FillChunks(DecoderVoice& decoder, Voice& voice, std::size_t index);
    // Decoder: the clip ends here, because it could not be read for this reason.
    void Fail(DecoderVoice& decoder, std::size_t index, std::string reason);
    // Game thread: logs, once per clip, why a voice's clip ended early.
    void ReportFailure(Voice& voice);
    // Starts a new generation of the voice: the decoder seeks, the callback drops older chunks.
    void Restart(Voice& voice, double fromSeconds, State state);
    [[nodiscard]] double ComputePosition(const Voice& voice, double heardFrames, bool& ended,
                                         bool& failed) const;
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
    // Set under SDL's device lock, which SDL holds around every callback.
    CallbackProbe _probe = nullptr;
    void* _probeContext = nullptr;

    // Decoder thread.
    std::thread _decoder;
    std::mutex _decodeMutex;
    std::condition_variable _decodeWake;
    bool _quit = false;
    std::array<DecodeRequest, kMaxVoices> _requests;
    std::array<DecoderVoice, kMaxVoices> _decoders;
};

}  // namespace platform::desktop
