/*
 * Turns the song's playback time into a bar position and a star count. While the song plays,
 * Update passes its audio source to UpdateProgress, which moves the slider, raises the stars in
 * the song's record when more are earned, may start the gem spawner and redraws the stars until
 * three are lit. Initialize has to run first, since it supplies the song, record and spawner that
 * the updates read.
 */
#include "ui/screens/ProgressBar.h"

#include <cmath>

#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Slider.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "ui/screens/SongStar.h"

namespace ui {

namespace {

// A star's place among its parent's children, which orders the stars on the bar.
std::int32_t SiblingIndex(const SongStar& star) {
    const engine::Transform& t = star.GetTransform();
    const engine::Transform* parent = t.Parent();
    if (parent == nullptr) {
        return 0;
    }
    std::int32_t i = 0;
    for (const engine::Transform* child : parent->Children()) {
        if (child == &t) {
            return i;
        }
        ++i;
    }
    return 0;
}

}  // namespace

// The added 0.01 lets a star come slightly early, so playback sampled just short of the end still
// earns the last one: 0.998 gives 3.004 and so 3 stars, while 0.99 gives 2.98 and so 2.
std::int32_t ProgressBar::StarsAt(float progress) {
    return static_cast<std::int32_t>(std::floor(progress * 3.0f + 0.01f));
}

void ProgressBar::Initialize(gameplay::PlayableSong& levelSong, data::SongData& songData,
                             gameplay::GemsSpawner& levelGemSpawner) {
    song = &levelSong;
    data = &songData;
    _stars.clear();
    GetGameObject().GetComponentsInChildren(_stars, true);
    if (_slider == nullptr) {
        _slider = GetGameObject().GetComponentInChildren<engine::Slider>(true);
    }
    if (_slider != nullptr) {
        _slider->SetMinValue(0.0f);
        _slider->SetMaxValue(1.0f);
    }
    // A record that already holds three stars is drawn once below and needs no redraw during play.
    _needToUpdateStars = data->_stars < 3;
    UpdateStars(*data);
    gemSpawner = &levelGemSpawner;
    if (_slider != nullptr) {
        _slider->SetValue(0.0f);
    }
}

void ProgressBar::Update() {
    if (song != nullptr && data != nullptr && song->_source != nullptr && song->IsPlaying()) {
        UpdateProgress(*song->_source, *data);
    }
}

void ProgressBar::UpdateProgress(const engine::AudioSource& source, data::SongData& songData) {
    const engine::AudioClip* clip = source.Clip().get();
    const float length = clip != nullptr ? clip->Length() : 0.0f;
    // A clip of no length has no progress rather than a division by zero.
    const float progress = length > 0.0f ? engine::Clamp01(source.Time() / length) : 0.0f;
    float shown = progress;
    if (_slider != nullptr) {
        _slider->SetValue(progress);
        // With a slider, stars are counted from its own position, so they match the bar on screen.
        shown = _slider->NormalizedValue();
    }
    const std::int32_t earned = StarsAt(shown);
    if (songData._stars < earned) {
        songData._stars = earned;
    }
    if (song != nullptr) {
        CheckForGemSpawnerEnable(songData._stars, *song);
    }
    if (_needToUpdateStars) {
        UpdateStars(songData);
        // Worked out after the redraw, so the update that earns the third star still lights it.
        _needToUpdateStars = songData._stars < 3;
    }
}

void ProgressBar::UpdateStars(const data::SongData& songData) {
    for (SongStar* star : _stars) {
        const std::int32_t i = SiblingIndex(*star);
        if (i < songData._stars) {
            // The effects must come before Completed, because SongStar skips them once its fill
            // shows. With 2 stars, indexes 0 and 1 light up softly and index 2 is darkened.
            if (i < 2) {
                star->SoftVFX();
            } else {
                star->BigVFX();
            }
            star->Completed();
        } else {
            star->UnCompleted();
        }
    }
}

void ProgressBar::CheckForGemSpawnerEnable(std::int32_t numstars,
                                           const gameplay::PlayableSong& levelSong) {
    if (numstars > 0 && gemSpawner != nullptr && !gemSpawner->_active && levelSong.IsPlaying()) {
        gemSpawner->StartRandomSpawn();
    }
}

void ProgressBar::RestartBar() {
    if (_slider != nullptr) {
        _slider->SetValue(0.0f);
    }
}

void ProgressBar::HandleLevelDestroy() {
    // Update tests this pointer first, so clearing it stops the bar.
    song = nullptr;
}

}  // namespace ui
