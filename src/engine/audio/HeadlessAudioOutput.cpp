/*
 * Simulates playback without sound: voices sit in a vector of slots, and BeginFrame is what moves
 * their positions as time passes. Calls that take an id look up its slot first and do nothing, or
 * report 0 or false, if it is not in use. Pitch and loop stay with a voice from one Play to the
 * next.
 */
#include "engine/audio/HeadlessAudioOutput.h"

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

AudioOutput::VoiceId HeadlessAudioOutput::CreateVoice() {
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        if (!_voices[i].used) {
            _voices[i] = Voice{};
            _voices[i].used = true;
            // Ids are the slot index plus one, so 0 is never a voice, and they stay valid when the
            // vector grows. The id of a destroyed voice is handed out again.
            return static_cast<VoiceId>(i + 1);
        }
    }
    _voices.push_back(Voice{});
    _voices.back().used = true;
    return static_cast<VoiceId>(_voices.size());
}

HeadlessAudioOutput::Voice* HeadlessAudioOutput::Find(VoiceId voice) {
    return voice >= 1 && voice <= _voices.size() && _voices[voice - 1].used ? &_voices[voice - 1]
                                                                            : nullptr;
}
const HeadlessAudioOutput::Voice* HeadlessAudioOutput::Find(VoiceId voice) const {
    return const_cast<HeadlessAudioOutput*>(this)->Find(voice);
}

void HeadlessAudioOutput::DestroyVoice(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        *v = Voice{};
    }
}

void HeadlessAudioOutput::Play(VoiceId voice, std::shared_ptr<AudioClip> clip, double fromSeconds) {
    if (Voice* v = Find(voice)) {
        v->clip = std::move(clip);
        v->position = fromSeconds;
        v->playing = v->clip != nullptr;
    }
}

void HeadlessAudioOutput::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->playing = false;
        v->position = 0.0;
    }
}

void HeadlessAudioOutput::Pause(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        // The position is kept, unlike in Stop, so Resume carries on from there.
        v->playing = false;
    }
}

void HeadlessAudioOutput::Resume(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->playing = v->clip != nullptr;
    }
}

void HeadlessAudioOutput::Seek(VoiceId voice, double seconds) {
    if (Voice* v = Find(voice)) {
        v->position = seconds;
    }
}

void HeadlessAudioOutput::SetPitch(VoiceId voice, float pitch) {
    if (Voice* v = Find(voice)) {
        v->pitch = pitch;
    }
}

void HeadlessAudioOutput::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = Find(voice)) {
        v->loop = loop;
    }
}

void HeadlessAudioOutput::SetVolume(VoiceId, float) {}

double HeadlessAudioOutput::Position(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v != nullptr ? v->position : 0.0;
}

bool HeadlessAudioOutput::IsPlaying(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v != nullptr && v->playing;
}

void HeadlessAudioOutput::BeginFrame(float dtSeconds) {
    for (Voice& v : _voices) {
        if (!v.used || !v.playing || v.clip == nullptr) {
            continue;
        }
        const double length = v.clip->Length();
        // At pitch 1.5, a frame of 0.02 s moves the voice by 0.03 clip seconds.
        v.position += static_cast<double>(dtSeconds) * v.pitch;
        // Handled before the wrap, since fmod by 0 gives NaN.
        if (length <= 0.0) {
            v.playing = false;
            v.position = 0.0;
        } else if (v.position >= length) {
            if (v.loop) {
                // One step may pass the end more than once: in a 2 s clip, position 5 wraps to 1.
                v.position = std::fmod(v.position, length);
            } else {
                v.playing = false;
                v.position = 0.0;
            }
        }
    }
}

}  // namespace engine
