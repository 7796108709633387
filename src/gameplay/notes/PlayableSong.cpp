/*
 * Tracks playback of the level's song and turns each backward jump of the audio position into a
 * loop. Awake finds the two sibling components, so it has to run before Initialize hands them the
 * clip, pitch and onset track; StartGame then begins playback. Update compares the position with
 * _lastFrameTime, and the continue handlers rewrite that field whenever they move the position, so
 * their own jumps are not counted as wraps.
 */
#include "gameplay/notes/PlayableSong.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "gameplay/notes/OnsetTrackPlayer.h"

namespace gameplay {

namespace {
// A position that goes back by less than this is a resume, not a wrap; a resume rewinds by it.
constexpr float kRewindSeconds = 0.1f;
constexpr float kMinPitch = 0.5f;
constexpr float kMaxPitch = 2.0f;
}  // namespace

void PlayableSong::Awake() {
    _source = GetComponent<engine::AudioSource>();
    _player = GetComponent<OnsetTrackPlayer>();
    if (_source == nullptr || _player == nullptr) {
        engine::Log::Warning(
            "PlayableSong needs an AudioSource and an OnsetTrackPlayer on its object; add them to "
            "the playable-song template.");
    }
}

void PlayableSong::Initialize(std::shared_ptr<engine::AudioClip> clip,
                              std::shared_ptr<const OnsetTrack> data, const Difficult& difficult) {
    _loopCount = 0;
    if (_source != nullptr) {
        _source->SetClip(std::move(clip));
        _source->SetPitch(GetPitchByDifficult(difficult));
    }
    if (_player != nullptr) {
        _player->SetTrack(std::move(data));
    }
    // Leaves the source stopped at 0 with the clip loaded.
    if (_source != nullptr) {
        _source->Play();
        _source->Stop();
    }
}

void PlayableSong::Update() {
    if (_source == nullptr || !_source->IsPlaying()) {
        return;
    }
    const float position = _source->Time();
    // A wrap that lands exactly on 0 is not lost: _lastFrameTime stays as it was, so the next
    // non-zero position still compares as lower.
    if (position == 0.0f) {
        return;
    }
    // With 60.0 seen last, _lastFrameTime is 59.9; a next position of 0.02 is below it and counts
    // as one loop.
    if (position < _lastFrameTime) {
        ++_loopCount;
        IncreaseSpeedForLoop();
    }
    _lastFrameTime = position - kRewindSeconds;
}

void PlayableSong::StartGame() {
    if (_source != nullptr) {
        _source->Play();
    }
}

void PlayableSong::HandleLevelFinished() {
    StopSong();
}

void PlayableSong::HandleContinueLevel() {
    if (_source == nullptr) {
        return;
    }
    // Right after a start the margin makes the resume point negative; the clip begins at 0.
    _source->SetTime(std::max(0.0f, _lastFrameTime));
    _lastFrameTime = _source->Time() - kRewindSeconds;
    _source->Play();
}

void PlayableSong::HandleContinueLevelWithLoop() {
    // The loop is counted here by hand, and _lastFrameTime drops to about -0.1 below, so Update
    // does not count the same restart again.
    ++_loopCount;
    IncreaseSpeedForLoop();
    if (_source == nullptr) {
        return;
    }
    _source->SetTime(0.0f);
    _lastFrameTime = _source->Time() - kRewindSeconds;
    _source->Play();
}

bool PlayableSong::IsPlaying() const {
    return _source != nullptr && _source->IsPlaying();
}

void PlayableSong::TriggerSongFinished() {
    StopSong();
    OnSongFinish.Raise();
}

void PlayableSong::DoSongLoop() {
    ++_loopCount;
    IncreaseSpeedForLoop();
}

void PlayableSong::StopSong() {
    if (_source != nullptr) {
        _source->Stop();
    }
}

float PlayableSong::GetPitchByDifficult(const Difficult& difficult) const {
    return difficult._speedMultiplier;
}

// Adds one step to the current pitch, so 1.0 becomes 1.1, and holds it within 0.5 to 2.0.
// OnSongLoop is raised even at the upper limit or without a source.
void PlayableSong::IncreaseSpeedForLoop() {
    if (_source != nullptr) {
        _source->SetPitch(
            engine::Clamp(_source->Pitch() + _speedIncreasedPerLoop, kMinPitch, kMaxPitch));
    }
    OnSongLoop.Raise();
}

}  // namespace gameplay
