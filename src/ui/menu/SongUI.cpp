/*
 * Ties one list entry's widgets to its song and progress record, and turns presses on its controls
 * into events for the list to act on. Awake finds the child widgets and must run before
 * Initialize, which skips those it does not have. UpdateData can be called again at any time to
 * show a new or changed record.
 */
#include "ui/menu/SongUI.h"

#include "data/SongData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "gameplay/level/Song.h"
#include "ui/menu/ButtonController.h"
#include "ui/menu/ScrollingSongName.h"
#include "ui/menu/SongPreviewIcon.h"
#include "ui/menu/StarLayout.h"

namespace ui {

void SongUI::Awake() {
    engine::GameObject& self = GetGameObject();
    _buttonController = self.GetComponentInChildren<ButtonController>(true);
    _starLayout = self.GetComponentInChildren<StarLayout>(true);
    _scrollingName = self.GetComponentInChildren<ScrollingSongName>(true);
    _previewIcon = self.GetComponentInChildren<SongPreviewIcon>(true);
}

void SongUI::OnEnable() {
    // _song is null until Initialize has run, so enabling a fresh entry does not scroll the
    // template's text; Initialize starts the scroll itself.
    if (_song != nullptr && _scrollingName != nullptr && _text != nullptr) {
        _scrollingName->StartScroll(_text->GetText());
    }
}

void SongUI::OnDisable() {
    // Being destroyed, the name strip below has gone first.
    if (GetGameObject().IsDestroyed()) {
        return;
    }
    if (_song != nullptr && _scrollingName != nullptr) {
        _scrollingName->StopScroll();
    }
}

void SongUI::Initialize(const gameplay::Song* song, std::shared_ptr<data::SongData> songData) {
    if (_starLayout != nullptr) {
        _starLayout->Initialize();
    }
    // Comes first because the name shown below is read from _songData, which this call sets.
    UpdateData(songData);
    _song = song;
    if (_text != nullptr && _songData != nullptr) {
        _text->SetText(_songData->_name);
    }
    GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    if (_scrollingName != nullptr && _text != nullptr) {
        _scrollingName->StartScroll(_text->GetText());
    }
}

void SongUI::UpdateData(std::shared_ptr<data::SongData> newProgressData) {
    _songData = std::move(newProgressData);
    // A null record is stored, but the stars and the button keep showing their previous state.
    if (_songData == nullptr) {
        return;
    }
    if (_starLayout != nullptr) {
        _starLayout->ShowStars(_songData->_stars);
    }
    if (_buttonController != nullptr) {
        _buttonController->ShowButtonBySongState(*_songData);
    }
}

void SongUI::UpdateStarsWithVFX(std::int32_t starsCompleted) {
    if (_starLayout != nullptr) {
        _starLayout->UpdateStarsWithVFX(starsCompleted);
    }
}

void SongUI::SongChosen() {
    if (_songData == nullptr) {
        return;
    }
    // Counted before the event, so listeners already see this play included in the record.
    _songData->_timesPlayed += 1.0f;
    OnSongChosen.Raise(_song, _songData.get());
}

void SongUI::PlayPreview() {
    if (_previewIcon != nullptr) {
        _previewIcon->Activate();
    }
    OnPlayPreview.Raise(_song, this);
}

void SongUI::StopPreview() {
    if (_previewIcon != nullptr) {
        _previewIcon->Deactivate();
    }
}

void SongUI::BuySong() {
    // The record passed on may be null; the list's handler checks it before buying.
    OnBuySong.Raise(this, _songData.get());
}

void SongUI::UnlockSongByAd() {
    OnUnlockSong.Raise(this, _songData.get());
}

}  // namespace ui
