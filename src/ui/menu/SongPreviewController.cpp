#include "ui/menu/SongPreviewController.h"

#include <cmath>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace ui {

void SongPreviewController::Initialize() {
    _source = GetGameObject().GetComponentInChildren<engine::AudioSource>(true);
    if (_source == nullptr) {
        engine::Log::WarningFormat(
            "SongPreviewController on '%s' has no audio player: put an AudioSource on it or "
            "below it; previews stay silent",
            GetGameObject().Name().c_str());
    }
}

void SongPreviewController::PlayNewPreview(const std::shared_ptr<engine::AudioClip>& clip) {
    StopPreview();
    if (_source == nullptr) {
        return;  // Initialize said why
    }
    if (clip == nullptr) {
        engine::Log::Warning("song preview: the song has no audio clip; nothing to play");
        return;
    }
    const float length = clip->Length();
    if (!std::isfinite(length) || length <= 0.0f) {
        engine::Log::WarningFormat("song preview: '%s' has no length (%g s); nothing to play",
                                   clip->Name().c_str(), static_cast<double>(length));
        return;
    }
    _source->SetClip(clip);
    _source->SetTime(kStartOfClip * length);
    _finishTime = kStartOfClip * length + kExcerptSeconds;
    _source->Play();
    _playing = true;
    ++_excerpt;
    (void)StartRoutine(PlayPreview());
}

void SongPreviewController::OnDisable() {
    const bool wasPlaying = std::exchange(_playing, false);
    // Being destroyed, the entries that would hear it are gone already.
    if (wasPlaying && !GetGameObject().IsDestroyed()) {
        OnPreviewFinished.Raise();
    }
}

void SongPreviewController::StopPreview() {
    StopAllRoutines();
    _playing = false;
    if (_source != nullptr) {
        _source->Stop();
    }
}

engine::Routine SongPreviewController::PlayPreview() {
    const std::uint32_t excerpt = _excerpt;
    // A clip that ends or fails before the end time (a short or damaged file) falls silent:
    // that is the end of its excerpt too, so the entry's icon does not spin over silence.
    while (_source->IsPlaying() && _source->Time() < _finishTime) {
        co_await engine::NextFrame{};
    }
    OnPreviewFinished.Raise();
    if (excerpt == _excerpt) {
        StopPreview();  // ends this routine, unless a handler started another excerpt
    }
}

}  // namespace ui
