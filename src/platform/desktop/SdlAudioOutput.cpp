/*
 * Plays clips on an SDL audio device with three threads working together. The game thread changes
 * a voice by raising its generation and leaving a request under _decodeMutex; the decoder thread
 * turns requests into chunks stamped with that generation; the device callback drops chunks of
 * other generations, resamples and mixes the rest, and publishes which stretch of the clip went
 * out at which device frame. BeginFrame then reads those tracks against the device clock to move
 * each playing voice's position and to notice its end, so it has to run once per frame.
 */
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

// Generation and state share one word so that the callback can never pair a new generation with an
// old state. Generation 3 with state 1 is 3 * 256 + 1 = 769; a shift by 8 gives back 3, the low
// byte 1.
std::uint64_t Control(std::uint32_t generation, std::uint8_t state) {
    return (static_cast<std::uint64_t>(generation) << 8) | state;
}
}  // namespace

// The callback's times and the game thread's come from this one steady clock, so they can be
// compared, and a change of the wall clock does not move them.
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
    // A request for 2048 frames is cut to 512. The buffer's length is also the latency taken off
    // every position: 512 frames at 48000 Hz are 10.7 ms.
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
    // Sized for a whole device buffer here, so the callback allocates nothing; Mix limits its
    // frame count to the same size.
    output->_voiceBuffer.assign(static_cast<std::size_t>(have.samples) * kDeviceChannels, 0.0f);
    output->_decoder = std::thread([raw = output.get()] { raw->DecoderLoop(); });
    engine::Log::InfoFormat("audio: %s at %d Hz, %d-frame buffer", SDL_GetCurrentAudioDriver(),
                            have.freq, static_cast<int>(have.samples));
    // SDL opens a device paused, so no callback runs before this line. The clock, the resamplers
    // and the voice buffer, which it uses without checks, must be set by now.
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing the device ends the callbacks, and joining the decoder ends its use of the voices;
    // only then may the resamplers be deleted. After a failed Open the device can be 0, the thread
    // not started and some resamplers null, hence the checks.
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
    // The lock keeps the callback out while both fields change, so a probe is never called with
    // another probe's context.
    SDL_LockAudioDevice(_device);
    _probe = probe;
    _probeContext = context;
    SDL_UnlockAudioDevice(_device);
}

SdlAudioOutput::Voice* SdlAudioOutput::Find(VoiceId id) {
    // An id is the voice's index plus one. 0 stands for no voice, so calls with the id that
    // CreateVoice returns when it runs out do nothing.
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
            // The generation is not reset here: it goes on counting from the voice's last owner,
            // so chunks still queued for that owner do not match the new one's.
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
        // The new generation silences the voice and clears the request's clip. The decoder may
        // hold on to the clip it has open until another replaces it.
        Restart(*v, 0.0, State::Stopped);
        v->clip.reset();
        v->warnedClip.reset();
        v->used = false;
    }
}

// Every start, stop, pause and seek goes through here. Raising the generation makes all queued
// chunks stale without touching the queue, from which only the audio thread pops. The position is
// set at once, so Position answers with the new place before any sound of it is heard.
void SdlAudioOutput::Restart(Voice& v, double fromSeconds, State state) {
    ++v.generation;
    v.startSeconds = fromSeconds;
    v.position = fromSeconds;
    const bool active = state == State::Playing && v.clip != nullptr;
    {
        std::lock_guard lock(_decodeMutex);
        // There is one request per voice, and the newest overwrites the last: of a Play and a Seek
        // made before the decoder looks, it sees only the Seek, with the clip the Play set.
        DecodeRequest& r = _requests[static_cast<std::size_t>(&v - _voices.data())];
        r.clip = active ? v.clip : nullptr;
        r.startSeconds = fromSeconds;
        r.generation = v.generation;
        r.active = active;
    }
    // The release pairs with the acquire loads in Mix and FillChunks: who sees this generation
    // also sees what was written before it.
    v.control.store(Control(v.generation, static_cast<std::uint8_t>(state)),
                    std::memory_order_release);
    if (active) {
        _decodeWake.notify_one();
    }
}

void SdlAudioOutput::Play(VoiceId id, std::shared_ptr<engine::AudioClip> clip, double fromSeconds) {
    if (Voice* v = Find(id)) {
        v->clip = std::move(clip);
        // A null clip leaves the voice stopped rather than playing.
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
        bool failed = false;
        const double at = ComputePosition(*v, HeardFramesAt(NowSeconds()), ended, failed);
        // Reported now, because the Restart below raises the generation, after which this failure
        // would no longer match it.
        if (failed) {
            ReportFailure(*v);
        }
        v->playing = false;
        v->paused = true;
        // Restart stores this place in v->position, where Resume finds it. A clip already heard to
        // its end resumes from 0.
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
        // A paused voice stays paused, but its stored position moves: paused at 5 s and sought to
        // 12 s, it resumes at 12 s.
        Restart(*v, std::max(0.0, seconds), v->playing ? State::Playing : State::Stopped);
    }
}

void SdlAudioOutput::SetPitch(VoiceId id, float pitch) {
    if (Voice* v = Find(id)) {
        v->pitch = pitch;
        // No restart is needed: the callback reads the pitch afresh for each block, so sound
        // already decoded plays at the new pitch too.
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
    // This is the value from the last BeginFrame or Restart, so all reads between two of those
    // agree.
    return v != nullptr ? v->position : 0.0;
}

bool SdlAudioOutput::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v != nullptr && v->playing;
}

void SdlAudioOutput::SetDevicePaused(bool paused) {
    SDL_PauseAudioDevice(_device, paused ? 1 : 0);
}

// Device frames that have reached the player's ear. At 48000 Hz with a 512-frame buffer and an
// offset of 0.02 s, a clock at 96000 gives 96000 - 512 - 960 = 94528.
double SdlAudioOutput::HeardFramesAt(double nowSeconds) const {
    return _clock->FramesAt(nowSeconds) - static_cast<double>(_latencyFrames) -
           _offsetSeconds * _sampleRate;
}

double SdlAudioOutput::PositionAtHeardFrames(VoiceId id, double heardFrames) const {
    const Voice* v = Find(id);
    bool ended = false;
    bool failed = false;
    return v != nullptr ? ComputePosition(*v, heardFrames, ended, failed) : 0.0;
}

// Finds the published stretch that holds the heard frame and follows its rate into the clip. With
// a stretch starting at device frame 48000 and clip frame 0, at 44100 / 48000 = 0.91875 clip
// frames per device frame, a heard frame of 72000 is 24000 in, so clip frame 22050, or 0.5 s.
double SdlAudioOutput::ComputePosition(const Voice& v, double heard, bool& ended,
                                       bool& failed) const {
    ended = failed = false;
    const Track track = v.published.Load();
    // The callback has not taken up the last Restart yet; its track still describes the sound
    // before it.
    if (track.generation != v.generation) {
        return v.startSeconds;  // not heard yet
    }
    // The callback marks the end when it mixes the last frames, which is before they are heard.
    // Waiting for the heard frame to get there keeps the tail from being cut off.
    if (track.ended != 0 && heard >= static_cast<double>(track.endDeviceFrame)) {
        ended = true;
        failed = track.failed != 0;
        return 0.0;
    }
    if (track.count == 0 || track.clipRate <= 0) {
        return v.startSeconds;
    }
    const int kept = std::min(track.count, kHistory);
    const Segment* found = nullptr;
    bool first = false;
    bool newest = false;
    // Newest first, so the first stretch that starts at or before the heard frame is the right
    // one. Stretch number n lies in slot n % kHistory, and only the last kHistory of them remain.
    for (int i = 0; i < kept; ++i) {
        const Segment& s =
            track.segments[static_cast<std::size_t>((track.count - 1 - i) % kHistory)];
        if (static_cast<double>(s.deviceStart) <= heard) {
            found = &s;
            first = track.count - 1 - i == 0;
            newest = i == 0;
            break;
        }
    }
    double into = heard;
    if (found == nullptr) {
        if (track.count <= kHistory) {
            return v.startSeconds;  // before the first sound of this generation
        }
        // Older than the history (a long stall of the frame loop, or a pitch change every
        // callback): the oldest stretch's rate is the best guess for what came before it.
        found = &track.segments[static_cast<std::size_t>(track.count % kHistory)];
        // Negative here, as the heard frame lies before this stretch: the sum below runs backwards
        // from its start and stops at clip frame 0.
        into -= static_cast<double>(found->deviceStart);
    } else {
        // Past the newest stretch the device has not been given the sound yet: the position
        // waits for it, except that a negative offset reads that far ahead at the current rate.
        const double ahead = newest ? std::max(0.0, -_offsetSeconds * _sampleRate) : 0.0;
        into = std::clamp(into - static_cast<double>(found->deviceStart), 0.0,
                          static_cast<double>(found->frames) + ahead);
    }
    double clipFrame = std::max(0.0, found->clipStart + into * found->clipPerDevice);
    if (first) {
        // The stream starts on a whole frame, up to half a frame before the requested time;
        // reading that would step back behind a resume point.
        clipFrame = std::max(clipFrame, v.startSeconds * track.clipRate);
    }
    // The callback's clip position keeps growing over loops and is wrapped only here: frame 250000
    // of a looping clip of 100000 frames is frame 50000.
    if (track.clipFrames > 0 && clipFrame >= static_cast<double>(track.clipFrames)) {
        // Read ahead past the end of a clip that does not loop, it waits at the end.
        clipFrame = v.loop ? std::fmod(clipFrame, static_cast<double>(track.clipFrames))
                           : static_cast<double>(track.clipFrames);
    }
    return clipFrame / track.clipRate;
}

void SdlAudioOutput::ReportFailure(Voice& v) {
    std::string reason;
    {
        std::lock_guard lock(_decodeMutex);
        DecodeRequest& r = _requests[static_cast<std::size_t>(&v - _voices.data())];
        // A reason left by an earlier generation is not taken. Moving it out and clearing it means
        // each one is reported at most once.
        if (r.failureGeneration == v.generation) {
            reason = std::move(r.failure);
            r.failure.clear();
        }
    }
    // Playing the same broken clip again on this voice logs nothing more; a different clip's
    // failure does.
    if (!reason.empty() && v.warnedClip != v.clip) {
        engine::Log::Warning(reason);
        v.warnedClip = v.clip;
    }
}

void SdlAudioOutput::BeginFrame(float /*dtSeconds*/) {
    // One reading per frame, never behind the last one.
    _lastHeardFrames = std::max(_lastHeardFrames, HeardFramesAt(NowSeconds()));
    // Every voice is measured against the same heard frame, so voices playing together do not
    // drift apart by the time this loop takes.
    for (Voice& v : _voices) {
        if (!v.used || !v.playing) {
            continue;
        }
        bool ended = false;
        bool failed = false;
        const double position = ComputePosition(v, _lastHeardFrames, ended, failed);
        if (failed) {
            ReportFailure(v);
        }
        if (ended) {
            v.playing = false;
            v.position = 0.0;
            Restart(v, 0.0, State::Stopped);
        } else {
            v.position = position;
        }
    }
}

std::optional<double> SdlAudioOutput::PlayingClockSeconds() const {
    for (const Voice& v : _voices) {
        if (v.used && v.playing) {
            // The device clock itself: the latency and the offset shift it by a constant, and
            // only its steps matter. Before the device's first callback there is none.
            const double frames = _clock->FramesAt(NowSeconds());
            return frames >= 0.0 ? std::optional<double>(frames / _sampleRate) : std::nullopt;
        }
    }
    return std::nullopt;
}

// ---- decoder thread ----------------------------------------------------------------------

void SdlAudioOutput::DecoderLoop() {
    std::unique_lock lock(_decodeMutex);
    while (!_quit) {
        // Only the requests are taken under the lock: opening, seeking and reading a file can
        // take milliseconds (an Ogg seek), and the game thread takes this lock to play or seek.
        for (std::size_t i = 0; i < _voices.size(); ++i) {
            const DecodeRequest& r = _requests[i];
            DecoderVoice& d = _decoders[i];
            // Equal generations mean the request was taken up on an earlier pass. Otherwise the
            // decoder's state starts afresh, and the next unlocked pass opens and seeks.
            if (r.generation != d.generation) {
                d.generation = r.generation;
                d.active = r.active;
                d.restart = r.active;
                d.done = false;
                d.failed = false;
                d.startSeconds = r.startSeconds;
                // A stop leaves the old clip and its open reader in place, so playing that clip
                // again needs only a seek.
                if (r.active) {
                    d.clip = r.clip;
                }
            }
        }
        lock.unlock();
        for (std::size_t i = 0; i < _voices.size(); ++i) {
            DecoderVoice& d = _decoders[i];
            if (d.restart) {
                StartDecoding(d, i);
            }
            if (d.active && !d.done) {
                FillChunks(d, _voices[i], i);
            }
        }
        lock.lock();
        // The timeout is needed as well as the notify: the callback never wakes this thread when
        // it frees a chunk, and a notify sent while the thread is decoding finds nobody waiting.
        _decodeWake.wait_for(lock, kDecoderIdle);
    }
}

void SdlAudioOutput::StartDecoding(DecoderVoice& d, std::size_t index) {
    d.restart = false;
    if (d.opened != d.clip || !d.reader.IsOpen()) {
        std::string error;
        d.opened.reset();
        if (!d.reader.Open(*d.clip, error)) {
            Fail(d, index, std::move(error));
            return;
        }
        d.opened = d.clip;
    }
    // 1.5 s at 44100 Hz is frame 66150. The clamp below turns a start past the end into the frame
    // count.
    d.readFrame = static_cast<std::int64_t>(std::llround(d.startSeconds * d.reader.SampleRate()));
    d.readFrame = std::clamp<std::int64_t>(d.readFrame, 0, d.reader.FrameCount());
    d.reader.Seek(d.readFrame);
}

// The reason is stored before the chunk marked as failed is committed, so it is there once the
// game thread sees the failure. It is taken by value because the reader that supplied it is closed
// here.
void SdlAudioOutput::Fail(DecoderVoice& d, std::size_t index, std::string reason) {
    {
        std::lock_guard lock(_decodeMutex);
        _requests[index].failure = std::move(reason);
        _requests[index].failureGeneration = d.generation;
    }
    d.failed = true;
    // The next play of the clip opens it afresh.
    d.reader.Close();
    d.opened.reset();
}

void SdlAudioOutput::FillChunks(DecoderVoice& d, Voice& voice, std::size_t index) {
    // Compares with the newest generation the game thread has published, which may be ahead of the
    // request this thread copied.
    const auto current = [&] {
        return (voice.control.load(std::memory_order_acquire) >> 8) == d.generation;
    };
    while (AudioChunk* chunk = voice.chunks.BeginWrite()) {
        // A newer request makes these frames useless; let the loop pick it up first.
        if (!current()) {
            return;
        }
        chunk->generation = d.generation;
        chunk->clipFrames = d.reader.FrameCount();
        chunk->clipRate = d.reader.SampleRate();
        chunk->clipStartFrame = d.readFrame;
        chunk->frames = 0;
        chunk->endOfClip = false;
        chunk->failed = false;
        // After a failure one empty chunk carries the news through the queue, so the voice ends by
        // the same path as a clip that ran out.
        if (d.failed) {
            chunk->endOfClip = true;
            chunk->failed = true;
            voice.chunks.Commit();
            d.done = true;
            return;
        }
        std::int64_t got = d.reader.Read(chunk->samples.data(), AudioChunk::kFrames);
        // Looping is decided when the clip runs out, not when the voice starts. The rewind is
        // tried once: if the second read gives nothing either, the chunk ends the clip instead of
        // spinning here.
        if (got == 0 && !d.reader.Failed() && voice.loopShared.load(std::memory_order_relaxed) &&
            d.reader.FrameCount() > 0) {
            d.readFrame = 0;
            d.reader.Seek(0);
            chunk->clipStartFrame = 0;
            got = d.reader.Read(chunk->samples.data(), AudioChunk::kFrames);
        }
        chunk->frames = static_cast<std::int32_t>(got);
        d.readFrame += got;
        if (d.reader.Failed()) {
            // What was read before the fault still plays; then the clip ends, loop or not.
            chunk->endOfClip = true;
            chunk->failed = true;
            Fail(d, index, d.reader.Error());
        } else if (got == 0) {
            chunk->endOfClip = true;
        }
        // The generation may have changed during the read, which can be slow; without a Commit the
        // frames never reach the callback.
        if (!current()) {
            return;  // the slot is filled again for the new request
        }
        voice.chunks.Commit();
        if (chunk->endOfClip) {
            d.done = true;
            return;
        }
    }
}

// ---- audio thread ------------------------------------------------------------------------

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    // Two floats make a frame of 8 bytes, so 4096 bytes are 512 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * kDeviceChannels);
    const double now = NowSeconds();
    output->_clock->OnCallback(now, output->_framesWritten, frames);
    if (output->_probe != nullptr) {
        output->_probe(output->_probeContext, now, output->_framesWritten, frames);
    }
    output->Mix(reinterpret_cast<float*>(stream), frames);
    output->_framesWritten += frames;
}

void SdlAudioOutput::Mix(float* out, int frames) {
    // Voices are added onto the buffer, so it must start as silence, and it stays silent where no
    // voice has sound.
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kDeviceChannels, 0.0f);
    frames = std::min(frames, _bufferFrames);
    for (Voice& v : _voices) {
        const std::uint64_t control = v.control.load(std::memory_order_acquire);
        const auto generation = static_cast<std::uint32_t>(control >> 8);
        const auto state = static_cast<State>(control & 0xFF);
        // The audio thread's own state is reset here, by the thread that owns it. A clip position
        // of -1 means not known until the first chunk arrives. Publishing the empty track tells
        // ComputePosition the restart was seen but nothing has sounded yet.
        if (generation != v.audioGeneration) {
            v.audioGeneration = generation;
            v.chunkOffset = 0;
            v.clipPosition = -1.0;
            v.ended = false;
            v.failed = false;
            v.resampling = false;
            v.ratio = 0.0;
            v.clipPerDevice = 1.0;
            src_reset(static_cast<SRC_STATE*>(v.resampler));
            v.track = Track{};
            v.track.generation = generation;
            v.published.Store(v.track);
        }
        // Done for stopped voices too, so that stale chunks do not keep the queue full when the
        // voice plays again.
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
        Publish(v, _framesWritten, produced);
    }
}

// Fills _voiceBuffer from the queued chunks and returns how many frames it made. Fewer than asked
// means silence for the rest, and since Publish books only what was made, the position does not
// run ahead of the sound.
int SdlAudioOutput::RenderVoice(Voice& v, int frames, float pitch) {
    auto* resampler = static_cast<SRC_STATE*>(v.resampler);
    int produced = 0;
    while (produced < frames) {
        const AudioChunk* c = v.chunks.Front();
        if (c == nullptr) {
            break;  // the decoder is behind: silence, and the position waits with the sound
        }
        if (c->generation != v.audioGeneration) {
            // Queued by the decoder after the older ones were dropped: never heard.
            v.chunks.Pop();
            v.chunkOffset = 0;
            continue;
        }
        // A chunk's end mark counts only once all its frames are used, so what was read before the
        // end or a fault is still heard.
        if (v.chunkOffset >= c->frames) {
            const bool end = c->endOfClip;
            v.failed = c->failed;
            v.chunks.Pop();
            v.chunkOffset = 0;
            if (end) {
                v.ended = true;
                break;
            }
            continue;
        }
        // Only the first chunk of a generation sets the place in the clip; from then on Publish
        // moves it by what was played.
        if (v.clipPosition < 0.0) {
            v.clipPosition = static_cast<double>(c->clipStartFrame + v.chunkOffset);
            v.track.clipFrames = c->clipFrames;
            v.track.clipRate = c->clipRate;
        }
        // A pitch of zero or less uses up nothing: the voice is silent and stays where it is.
        if (pitch <= 0.0f) {
            break;
        }
        // Device frames made per clip frame: a 48000 Hz clip at pitch 2 on a 48000 Hz device gives
        // 0.5. The limits are the range of ratios libsamplerate accepts.
        const double ratio = std::clamp(
            static_cast<double>(_sampleRate) / (c->clipRate * static_cast<double>(pitch)),
            1.0 / 256.0, 256.0);
        // At a ratio of exactly 1 samples are copied as they are. Once the resampler is in use it
        // stays so until the next generation, even if the ratio returns to 1, because it holds
        // input that a switch back to copying would lose.
        if (!v.resampling && ratio != 1.0) {
            src_reset(resampler);
            v.resampling = true;
        }
        if (v.resampling && ratio != v.ratio) {
            // A step, not libsamplerate's ramp across the block: every frame of this callback
            // then moves through the clip at the rate it is booked at.
            src_set_ratio(resampler, ratio);
            v.ratio = ratio;
        }
        v.clipPerDevice = v.resampling ? 1.0 / ratio : 1.0;
        float* dst = &_voiceBuffer[static_cast<std::size_t>(produced) * kDeviceChannels];
        const float* src = &c->samples[static_cast<std::size_t>(v.chunkOffset) * kDeviceChannels];
        int used = 0;
        int made = 0;
        if (!v.resampling) {
            made = std::min(frames - produced, c->frames - v.chunkOffset);
            std::memcpy(dst, src, sizeof(float) * static_cast<std::size_t>(made) * kDeviceChannels);
            used = made;
        } else {
            // The converter may take input and give no output, or stop short of either limit, so
            // both counts are read back and the loop goes on from there.
            SRC_DATA data{};
            data.data_in = src;
            data.input_frames = c->frames - v.chunkOffset;
            data.data_out = dst;
            data.output_frames = frames - produced;
            data.src_ratio = ratio;
            if (src_process(resampler, &data) != 0) {
                break;
            }
            used = static_cast<int>(data.input_frames_used);
            made = static_cast<int>(data.output_frames_gen);
        }
        v.chunkOffset += used;
        produced += made;
        // Without progress on either side the loop would never end.
        if (used == 0 && made == 0) {
            break;
        }
    }
    // Anything not produced stays silent in the zeroed mix.
    std::fill(_voiceBuffer.begin() + static_cast<std::ptrdiff_t>(produced) * kDeviceChannels,
              _voiceBuffer.begin() + static_cast<std::ptrdiff_t>(frames) * kDeviceChannels, 0.0f);
    return produced;
}

// Books the block just mixed as a stretch of device frames tied to clip frames, which is all the
// game thread knows of what was played.
void SdlAudioOutput::Publish(Voice& v, std::int64_t deviceStart, int produced) {
    if (produced > 0 && v.track.clipRate > 0) {
        const double clipPerDevice = v.clipPerDevice;
        Segment* last =
            v.track.count > 0
                ? &v.track.segments[static_cast<std::size_t>((v.track.count - 1) % kHistory)]
                : nullptr;
        // A block that follows on at the same rate lengthens the last stretch: one of 512 frames
        // from 1024 ends at 1536, so a block at 1536 makes it 1024 long. After a gap or a change
        // of pitch a new stretch begins, and the oldest is overwritten when all slots are taken.
        if (last != nullptr && last->deviceStart + last->frames == deviceStart &&
            last->clipPerDevice == clipPerDevice) {
            last->frames += produced;
        } else {
            Segment& s = v.track.segments[static_cast<std::size_t>(v.track.count % kHistory)];
            s.deviceStart = deviceStart;
            s.frames = produced;
            s.clipStart = v.clipPosition;
            s.clipPerDevice = clipPerDevice;
            ++v.track.count;
        }
        // 512 device frames at 0.91875 move the clip on by 470.4 frames; the fraction is kept, so
        // rounding does not add up over blocks.
        v.clipPosition += produced * clipPerDevice;
    }
    if (v.ended) {
        v.track.ended = 1;
        v.track.failed = v.failed ? 1 : 0;
        // The first device frame after the clip's last sound, even when it ended partway through
        // the block.
        v.track.endDeviceFrame = deviceStart + produced;
    }
    v.published.Store(v.track);
}

}  // namespace platform::desktop
