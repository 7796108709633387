#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine
namespace gameplay {
class OnsetTrack;
}

namespace presentation {

// Keeps the dances on the song's beat. The clips are authored at kAuthoredBeatSeconds a beat;
// the song's beat is estimated once per level from its onsets (the median gap, folded into one
// octave of tempo), and the animator's own rate follows it and the song's pitch, which rises at
// every loop. The "Speed" parameter stays the controller's.
class DanceTempo : public engine::Component {
public:
    explicit DanceTempo(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void Update() override;

    // At a level's set-up; the source must outlive the level (Forget at its tear-down).
    void Follow(const gameplay::OnsetTrack& onsets, const engine::AudioSource& source);
    void Forget();

    // The beat a song's onsets suggest, in seconds, within [kSlowestBeat / 2, kSlowestBeat).
    [[nodiscard]] static float EstimateBeatSeconds(const gameplay::OnsetTrack& onsets);

    static constexpr float kAuthoredBeatSeconds = 0.5f;  // 120 beats a minute
    static constexpr float kSlowestBeat = 0.8f;          // 75 beats a minute

private:
    engine::Animator* _animator = nullptr;
    const engine::AudioSource* _source = nullptr;
    float _rate = 1.0f;
};

}  // namespace presentation
