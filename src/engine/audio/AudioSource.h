#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays one clip. Time() is the position in clip seconds, independent of pitch.
// Stop rewinds to 0; a clip that ends without looping stops and rewinds. Play restarts a
// playing or paused source from 0, otherwise plays from the position last set.
class AudioSource : public Component {
public:
    explicit AudioSource(GameObject& owner);
    ~AudioSource() override;

    void SetClip(std::shared_ptr<AudioClip> clip);
    [[nodiscard]] const std::shared_ptr<AudioClip>& Clip() const { return _clip; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    [[nodiscard]] bool IsPlaying() const;

    [[nodiscard]] float Time() const;
    void SetTime(float seconds);
    [[nodiscard]] float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    [[nodiscard]] bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    [[nodiscard]] float Volume() const { return _volume; }
    void SetVolume(float volume);
    // Music unless said otherwise; the bus's volume scales this source's.
    [[nodiscard]] AudioBus Bus() const { return _bus; }
    void SetBus(AudioBus bus);

    void OnDisable() override;

private:
    AudioOutput& Output() const;

    AudioOutput::VoiceId _voice;
    std::shared_ptr<AudioClip> _clip;
    float _pitch = 1.0f;
    bool _loop = false;
    float _volume = 1.0f;
    AudioBus _bus = AudioBus::Music;
    bool _paused = false;
    double _stoppedPosition = 0.0;
};

}  // namespace engine
