#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/OnsetTrack.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace gameplay {

class OnsetTrackPlayer;

// The clock of a level: plays the song's clip at the difficulty's speed, keeps its onset track
// at hand, and notices each wrap of the looping audio. Every wrap is a loop: the pitch rises one
// step and OnSongLoop is raised. Made per level under the game manager, destroyed at tear-down.
class PlayableSong : public engine::Component {
public:
    using Component::Component;

    void Awake() override;
    // The loop check; runs before the onset detector's look-ahead of the same frame.
    void Update() override;

    // Stopped at position 0 with the clip loaded, pitch = the difficulty's speed, loop count 0.
    void Initialize(std::shared_ptr<engine::AudioClip> clip, std::shared_ptr<const OnsetTrack> data,
                    const Difficult& difficult);
    void StartGame();
    void HandleLevelFinished();
    // Resumes 0.1 s before the last position seen while playing.
    void HandleContinueLevel();
    // One more loop (faster), then plays from the start.
    void HandleContinueLevelWithLoop();
    [[nodiscard]] bool IsPlaying() const;

    void TriggerSongFinished();
    void DoSongLoop();
    void StopSong();
    [[nodiscard]] float GetPitchByDifficult(const Difficult& difficult) const;
    void IncreaseSpeedForLoop();

    float _speedIncreasedPerLoop = 0.1f;
    engine::Event<> OnSongLoop;
    engine::Event<> OnSongFinish;

    engine::AudioSource* _source = nullptr;
    OnsetTrackPlayer* _player = nullptr;
    // Clip seconds; the last position seen minus the rewind margin.
    float _lastFrameTime = 0.0f;
    std::int32_t _loopCount = 0;
};

}  // namespace gameplay
