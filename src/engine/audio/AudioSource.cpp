/*
 * Drives one output voice for a component: settings are kept here and passed on to the voice. The
 * position has two homes: while the source plays or is paused the output holds it, otherwise
 * _stoppedPosition does, and Time and SetTime choose between them. The source stays registered
 * with the audio system for its whole life, so that bus volume changes reach its voice.
 */
#include "engine/audio/AudioSource.h"

#include "engine/loop/Runtime.h"

namespace engine {

AudioSource::AudioSource(GameObject& owner)
    : Component(owner), _voice(owner.GetRuntime().GetAudio().Output().CreateVoice()) {
    owner.GetRuntime().GetAudio().Register(*this);
}

AudioSource::~AudioSource() {
    GetRuntime().GetAudio().Unregister(*this);
    Output().DestroyVoice(_voice);
}

AudioOutput& AudioSource::Output() const {
    return GetRuntime().GetAudio().Output();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    Output().Stop(_voice);
    _clip = std::move(clip);
    _paused = false;
    _stoppedPosition = 0.0;
}

void AudioSource::Play() {
    if (_clip == nullptr) {
        return;
    }
    // Decided before _paused is cleared below. After SetTime(12.5) on a stopped source, the first
    // Play starts at 12.5 and a second one at 0.
    double from = (IsPlaying() || _paused) ? 0.0 : _stoppedPosition;
    _paused = false;
    // Cleared so that once the clip runs out, Time reads 0 and not the old start.
    _stoppedPosition = 0.0;
    Output().SetPitch(_voice, _pitch);
    Output().SetLoop(_voice, _loop);
    Output().SetVolume(_voice, _volume * GetRuntime().GetAudio().VolumeScale(_bus));
    Output().Play(_voice, _clip, from);
}

void AudioSource::Stop() {
    Output().Stop(_voice);
    _paused = false;
    _stoppedPosition = 0.0;
}

void AudioSource::Pause() {
    if (IsPlaying()) {
        Output().Pause(_voice);
        _paused = true;
    }
}

void AudioSource::UnPause() {
    if (_paused) {
        Output().Resume(_voice);
        _paused = false;
    }
}

bool AudioSource::IsPlaying() const {
    return Output().IsPlaying(_voice);
}

float AudioSource::Time() const {
    if (IsPlaying() || _paused) {
        return static_cast<float>(Output().Position(_voice));
    }
    return static_cast<float>(_stoppedPosition);
}

void AudioSource::SetTime(float seconds) {
    if (IsPlaying() || _paused) {
        Output().Seek(_voice, seconds);
    } else {
        _stoppedPosition = seconds;
    }
}

void AudioSource::SetPitch(float pitch) {
    _pitch = pitch;
    Output().SetPitch(_voice, pitch);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    Output().SetLoop(_voice, loop);
}

void AudioSource::SetVolume(float volume) {
    _volume = volume;
    // _volume stays unscaled, so applying it again never compounds: 0.5 on a bus at 0.5 sends 0.25
    // each time.
    Output().SetVolume(_voice, volume * GetRuntime().GetAudio().VolumeScale(_bus));
}

void AudioSource::SetBus(AudioBus bus) {
    _bus = bus;
    SetVolume(_volume);
}

void AudioSource::OnDisable() {
    // A disabled player falls silent, as on the devices the game targets.
    Stop();
}

}  // namespace engine
