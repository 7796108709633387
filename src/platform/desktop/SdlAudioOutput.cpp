#include "platform/desktop/SdlAudioOutput.h"

#include <SDL.h>
#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace platform::desktop {

namespace {
constexpr int kDeviceChannels = 2;
// How long the decoder sleeps when every queue is full; a queue holds about 0.3 s.
constexpr auto kDecoderIdle = std::chrono::milliseconds(4);
// SINC_FASTEST keeps pitch steps of music free of the aliasing a linear resampler adds at
// ratios up to 2, for a few percent of one core per stereo voice.
constexpr int kConverter = SRC_SINC_FASTEST;

std::uint64_t Control(std::uint32_t generation, std::uint8_t state) {
    return (static_cast<std::uint64_t>(generation) << 8) | state;
}
}  // namespace

double SdlAudioOutput::NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(const Options& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    output->_offsetSeconds = options.offsetSeconds;
    for (Voice& v : output->_voices) {
        int status = 0;
        v.resampler = src_new(kConverter, kDeviceChannels, &status);
        if (v.resampler == nullptr) {
            error = std::string("no resampler: ") + src_strerror(status);
            return nullptr;
        }
    }

    SDL_AudioSpec want{};
    want.freq = options.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kDeviceChannels;
    want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 512));
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    // Only the rate may change: SDL converts the rest and keeps the callback at our buffer size.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        error = std::string("cannot open the audio device: ") + SDL_GetError();
        return nullptr;
    }
    output->_device = device;
    output->_sampleRate = have.freq;
    output->_bufferFrames = have.samples;
    // The buffer being filled is heard once the one ahead of it has played out.
    output->_latencyFrames = have.samples;
    output->_clock = std::make_unique<DeviceClock>(have.freq, have.samples);
    output->_voiceBuffer.assign(static_cast<std::size_t>(have.samples) * kDeviceChannels, 0.0f);
    output->_decoder = std::thread([raw = output.get()] { raw->DecoderLoop(); });
    engine::Log::InfoFormat("audio: %s at %d Hz, %d-frame buffer", SDL_GetCurrentAudioDriver(),
                            have.freq, static_cast<int>(have.samples));
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
    }
    {
        std::lock_guard lock(_decodeMutex);
        _quit = true;
    }
    _decodeWake.notify_all();
    if (_decoder.joinable()) {
        _decoder.join();
    }
    for (Voice& v : _voices) {
        if (v.resampler != nullptr) {
            src_delete(static_cast<SRC_STATE*>(v.resampler));
        }
    }
    if (_device != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::SetCallbackProbe(CallbackProbe probe, void* context) {
    _probeContext.store(context);
    _probe.store(probe);
}

SdlAudioOutput::Voice* SdlAudioOutput::Find(VoiceId id) {
    return id >= 1 && id <= kMaxVoices && _voices[id - 1].used ? &_voices[id - 1] : nullptr;
}
const SdlAudioOutput::Voice* SdlAudioOutput::Find(VoiceId id) const {
    return const_cast<SdlAudioOutput*>(this)->Find(id);
}

// ---- game thread -------------------------------------------------------------------------

engine::AudioOutput::VoiceId SdlAudioOutput::CreateVoice() {
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        Voice& v = _voices[i];
        if (!v.used) {
            v.used = true;
            v.clip.reset();
            v.playing = v.paused = v.loop = false;
            v.pitch = 1.0f;
            v.position = v.startSeconds = 0.0;
            v.pitchShared.store(1.0f);
            v.volumeShared.store(1.0f);
            v.loopShared.store(false);
            return static_cast<VoiceId>(i + 1);
        }
    }
    engine::Log::Warning("audio: out of voices; the source stays silent");
    return 0;
}

void SdlAudioOutput::DestroyVoice(VoiceId id) {
    if (Voice* v = Find(id)) {
        Restart(*v, 0.0, State::Stopped);
        v->clip.reset();
        v->used = false;
    }
}

void SdlAudioOutput::Restart(Voice& v, double fromSeconds, State state) {
    ++v.generation;
    v.startSeconds = fromSeconds;
    v.position = fromSeconds;
    const bool active = state == State::Playing && v.clip != nullptr;
    {
        std::lock_guard lock(_decodeMutex);
        DecodeRequest& r = _requests[static_cast<std::size_t>(&v - _voices.data())];
        r.clip = active ? v.clip : nullptr;
        r.startSeconds = fromSeconds;
        r.startFrame = 0;
        r.generation = v.generation;
        r.active = active;
    }
    v.control.store(Control(v.generation, static_cast<std::uint8_t>(state)),
                    std::memory_order_release);
    if (active) {
        _decodeWake.notify_one();
    }
}

void SdlAudioOutput::Play(VoiceId id, std::shared_ptr<engine::AudioClip> clip, double fromSeconds) {
    if (Voice* v = Find(id)) {
        v->clip = std::move(clip);
        v->playing = v->clip != nullptr;
        v->paused = false;
        Restart(*v, std::max(0.0, fromSeconds), v->playing ? State::Playing : State::Stopped);
    }
}

void SdlAudioOutput::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        v->playing = v->paused = false;
        Restart(*v, 0.0, State::Stopped);
    }
}

void SdlAudioOutput::Pause(VoiceId id) {
    if (Voice* v = Find(id); v != nullptr && v->playing) {
        // Freeze at what the player hears now; Resume restarts the stream from exactly there.
        bool ended = false;
        const double at = ComputePosition(*v, HeardFramesAt(NowSeconds()), ended);
        v->playing = false;
        v->paused = true;
        Restart(*v, ended ? 0.0 : at, State::Stopped);
    }
}

void SdlAudioOutput::Resume(VoiceId id) {
    if (Voice* v = Find(id); v != nullptr && v->paused && v->clip != nullptr) {
        v->paused = false;
        v->playing = true;
        Restart(*v, v->position, State::Playing);
    }
}

void SdlAudioOutput::Seek(VoiceId id, double seconds) {
    if (Voice* v = Find(id)) {
        Restart(*v, std::max(0.0, seconds), v->playing ? State::Playing : State::Stopped);
    }
}

void SdlAudioOutput::SetPitch(VoiceId id, float pitch) {
    if (Voice* v = Find(id)) {
        v->pitch = pitch;
        v->pitchShared.store(pitch, std::memory_order_relaxed);
    }
}

void SdlAudioOutput::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) {
        v->loop = loop;
        v->loopShared.store(loop, std::memory_order_relaxed);
    }
}

void SdlAudioOutput::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) {
        v->volumeShared.store(std::max(0.0f, volume), std::memory_order_relaxed);
    }
}

double SdlAudioOutput::Position(VoiceId id) const {
    const Voice* v = Find(id);
    return v != nullptr ? v->position : 0.0;
}

bool SdlAudioOutput::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v != nullptr && v->playing;
}

void SdlAudioOutput::SetDevicePaused(bool paused) {
    SDL_PauseAudioDevice(_device, paused ? 1 : 0);
}

double SdlAudioOutput::HeardFramesAt(double nowSeconds) const {
    return _clock->FramesAt(nowSeconds) - static_cast<double>(_latencyFrames) -
           _offsetSeconds * _sampleRate;
}

double SdlAudioOutput::ComputePosition(const Voice& v, double heard, bool& ended) const {
    ended = false;
    const Track track = v.published.Load();
    if (track.generation != v.generation || track.count == 0 || track.clipRate <= 0) {
        return v.startSeconds;  // not heard yet
    }
    if (track.ended != 0 && heard >= static_cast<double>(track.endDeviceFrame)) {
        ended = true;
        return 0.0;
    }
    const int kept = std::min(track.count, kHistory);
    const Segment* found = nullptr;
    bool first = false;
    for (int i = 0; i < kept; ++i) {
        const Segment& s =
            track.segments[static_cast<std::size_t>((track.count - 1 - i) % kHistory)];
        if (static_cast<double>(s.deviceStart) <= heard) {
            found = &s;
            first = track.count - 1 - i == 0;
            break;
        }
    }
    if (found == nullptr) {
        // Before the first sound of this generation, or older than the history (a stalled frame
        // loop): the oldest kept segment is the best lower bound.
        const Segment& oldest = track.segments[static_cast<std::size_t>(
            track.count <= kHistory ? 0 : track.count % kHistory)];
        if (track.count <= kHistory) {
            return v.startSeconds;
        }
        found = &oldest;
    }
    const double into = std::clamp(heard - static_cast<double>(found->deviceStart), 0.0,
                                   static_cast<double>(found->frames));
    double clipFrame = found->clipStart + into * found->clipPerDevice;
    if (first) {
        // The stream starts on a whole frame, up to half a frame before the requested time;
        // reading that would step back behind a resume point.
        clipFrame = std::max(clipFrame, v.startSeconds * track.clipRate);
    }
    if (track.clipFrames > 0 && clipFrame >= static_cast<double>(track.clipFrames)) {
        clipFrame = std::fmod(clipFrame, static_cast<double>(track.clipFrames));
    }
    return clipFrame / track.clipRate;
}

void SdlAudioOutput::BeginFrame(float /*dtSeconds*/) {
    // One reading per frame, never behind the last one.
    _lastHeardFrames = std::max(_lastHeardFrames, HeardFramesAt(NowSeconds()));
    for (Voice& v : _voices) {
        if (!v.used || !v.playing) {
            continue;
        }
        bool ended = false;
        const double position = ComputePosition(v, _lastHeardFrames, ended);
        if (ended) {
            v.playing = false;
            v.position = 0.0;
            Restart(v, 0.0, State::Stopped);
        } else {
            v.position = position;
        }
    }
}

// ---- decoder thread ----------------------------------------------------------------------

void SdlAudioOutput::DecoderLoop() {
    std::unique_lock lock(_decodeMutex);
    while (!_quit) {
        for (std::size_t i = 0; i < _voices.size(); ++i) {
            DecodeRequest& r = _requests[i];
            DecoderVoice& d = _decoders[i];
            if (r.generation != d.generation) {
                d.generation = r.generation;
                d.active = r.active;
                d.done = false;
                if (r.active) {
                    if (d.clip != r.clip || !d.reader.IsOpen()) {
                        d.clip = r.clip;
                        std::string error;
                        lock.unlock();
                        const bool opened = d.reader.Open(*d.clip, error);
                        lock.lock();
                        if (!opened) {
                            engine::Log::Warning(error);
                            d.active = false;
                            d.clip.reset();
                            continue;
                        }
                    }
                    d.readFrame = static_cast<std::int64_t>(
                        std::llround(r.startSeconds * d.reader.SampleRate()));
                    d.readFrame = std::clamp<std::int64_t>(d.readFrame, 0, d.reader.FrameCount());
                    d.reader.Seek(d.readFrame);
                }
            }
        }
        lock.unlock();
        for (std::size_t i = 0; i < _voices.size(); ++i) {
            DecoderVoice& d = _decoders[i];
            if (d.active && !d.done) {
                FillChunks(d, _voices[i]);
            }
        }
        lock.lock();
        _decodeWake.wait_for(lock, kDecoderIdle);
    }
}

void SdlAudioOutput::FillChunks(DecoderVoice& d, Voice& voice) {
    while (AudioChunk* chunk = voice.chunks.BeginWrite()) {
        // A newer request makes these frames useless; let the loop pick it up first.
        if ((voice.control.load(std::memory_order_acquire) >> 8) != d.generation) {
            return;
        }
        chunk->generation = d.generation;
        chunk->clipFrames = d.reader.FrameCount();
        chunk->clipRate = d.reader.SampleRate();
        chunk->clipStartFrame = d.readFrame;
        chunk->endOfClip = false;
        std::int64_t got = d.reader.Read(chunk->samples.data(), AudioChunk::kFrames);
        if (got == 0) {
            if (voice.loopShared.load(std::memory_order_relaxed) && d.reader.FrameCount() > 0) {
                d.readFrame = 0;
                d.reader.Seek(0);
                chunk->clipStartFrame = 0;
                got = d.reader.Read(chunk->samples.data(), AudioChunk::kFrames);
            }
            if (got == 0) {
                chunk->frames = 0;
                chunk->endOfClip = true;
                voice.chunks.Commit();
                d.done = true;
                return;
            }
        }
        chunk->frames = static_cast<std::int32_t>(got);
        d.readFrame += got;
        voice.chunks.Commit();
    }
}

// ---- audio thread ------------------------------------------------------------------------

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float) * kDeviceChannels);
    const double now = NowSeconds();
    output->_clock->OnCallback(now, output->_framesWritten, frames);
    if (CallbackProbe probe = output->_probe.load(std::memory_order_acquire)) {
        probe(output->_probeContext.load(std::memory_order_relaxed), now, output->_framesWritten,
              frames);
    }
    output->Mix(reinterpret_cast<float*>(stream), frames);
    output->_framesWritten += frames;
}

void SdlAudioOutput::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kDeviceChannels, 0.0f);
    frames = std::min(frames, _bufferFrames);
    for (Voice& v : _voices) {
        const std::uint64_t control = v.control.load(std::memory_order_acquire);
        const auto generation = static_cast<std::uint32_t>(control >> 8);
        const auto state = static_cast<State>(control & 0xFF);
        if (generation != v.audioGeneration) {
            v.audioGeneration = generation;
            v.chunkOffset = 0;
            v.clipPosition = -1.0;
            v.ended = false;
            v.resampling = false;
            src_reset(static_cast<SRC_STATE*>(v.resampler));
            v.track = Track{};
            v.track.generation = generation;
            v.published.Store(v.track);
        }
        while (const AudioChunk* c = v.chunks.Front()) {
            if (c->generation == generation) {
                break;
            }
            v.chunks.Pop();
        }
        if (state != State::Playing || v.ended) {
            continue;
        }
        const float pitch = v.pitchShared.load(std::memory_order_relaxed);
        const int produced = RenderVoice(v, frames, pitch);
        const float volume = v.volumeShared.load(std::memory_order_relaxed);
        for (int i = 0; i < produced * kDeviceChannels; ++i) {
            out[i] += _voiceBuffer[static_cast<std::size_t>(i)] * volume;
        }
        Publish(v, _framesWritten, produced, pitch);
    }
}

int SdlAudioOutput::RenderVoice(Voice& v, int frames, float pitch) {
    int produced = 0;
    while (produced < frames) {
        const AudioChunk* c = v.chunks.Front();
        if (c == nullptr) {
            break;  // the decoder is behind: silence, and the position waits with the sound
        }
        if (c->endOfClip) {
            v.chunks.Pop();
            v.ended = true;
            break;
        }
        if (v.clipPosition < 0.0) {
            v.clipPosition = static_cast<double>(c->clipStartFrame + v.chunkOffset);
            v.track.clipFrames = c->clipFrames;
            v.track.clipRate = c->clipRate;
        }
        if (pitch <= 0.0f) {
            break;
        }
        const double ratio =
            static_cast<double>(_sampleRate) / (c->clipRate * static_cast<double>(pitch));
        const bool direct = ratio == 1.0;
        if (!direct && !v.resampling) {
            src_reset(static_cast<SRC_STATE*>(v.resampler));
        }
        v.resampling = !direct;
        float* dst = &_voiceBuffer[static_cast<std::size_t>(produced) * kDeviceChannels];
        const float* src = &c->samples[static_cast<std::size_t>(v.chunkOffset) * kDeviceChannels];
        int used = 0;
        int made = 0;
        if (direct) {
            made = std::min(frames - produced, c->frames - v.chunkOffset);
            std::memcpy(dst, src, sizeof(float) * static_cast<std::size_t>(made) * kDeviceChannels);
            used = made;
        } else {
            SRC_DATA data{};
            data.data_in = src;
            data.input_frames = c->frames - v.chunkOffset;
            data.data_out = dst;
            data.output_frames = frames - produced;
            data.src_ratio = std::clamp(ratio, 1.0 / 256.0, 256.0);
            if (src_process(static_cast<SRC_STATE*>(v.resampler), &data) != 0) {
                break;
            }
            used = static_cast<int>(data.input_frames_used);
            made = static_cast<int>(data.output_frames_gen);
        }
        v.chunkOffset += used;
        produced += made;
        if (v.chunkOffset >= c->frames) {
            v.chunks.Pop();
            v.chunkOffset = 0;
        }
        if (used == 0 && made == 0) {
            break;
        }
    }
    // Anything not produced stays silent in the zeroed mix.
    std::fill(_voiceBuffer.begin() + static_cast<std::ptrdiff_t>(produced) * kDeviceChannels,
              _voiceBuffer.begin() + static_cast<std::ptrdiff_t>(frames) * kDeviceChannels, 0.0f);
    return produced;
}

void SdlAudioOutput::Publish(Voice& v, std::int64_t deviceStart, int produced, float pitch) {
    if (produced > 0 && v.track.clipRate > 0) {
        const double clipPerDevice =
            static_cast<double>(v.track.clipRate) * static_cast<double>(pitch) / _sampleRate;
        Segment& s = v.track.segments[static_cast<std::size_t>(v.track.count % kHistory)];
        s.deviceStart = deviceStart;
        s.frames = produced;
        s.clipStart = v.clipPosition;
        s.clipPerDevice = clipPerDevice;
        ++v.track.count;
        v.clipPosition += produced * clipPerDevice;
        if (v.track.clipFrames > 0 && v.clipPosition >= static_cast<double>(v.track.clipFrames)) {
            v.clipPosition = std::fmod(v.clipPosition, static_cast<double>(v.track.clipFrames));
        }
    }
    if (v.ended) {
        v.track.ended = 1;
        v.track.endDeviceFrame = deviceStart + produced;
    }
    v.published.Store(v.track);
}

}  // namespace platform::desktop
