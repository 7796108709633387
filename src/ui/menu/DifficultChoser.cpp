#include "ui/menu/DifficultChoser.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "gameplay/level/Difficult.h"
#include "ui/menu/DifficultUI.h"

namespace ui {

void DifficultChoser::OnEnable() {
    for (DifficultUI* entry : _difficultsUI) {
        entry->OnDifficultChosen.Subscribe(this, &DifficultChoser::DifficultSelected);
    }
    _subscribed = true;
}

void DifficultChoser::OnDisable() {
    // Being destroyed, the entries below have gone first, and their events with them.
    if (!_subscribed || GetGameObject().IsDestroyed()) {
        _subscribed = false;
        return;
    }
    for (DifficultUI* entry : _difficultsUI) {
        entry->OnDifficultChosen.Unsubscribe(this, &DifficultChoser::DifficultSelected);
    }
    _subscribed = false;
}

void DifficultChoser::Initialize() {
    // Entries found while enabled must hear the chooser as those found at enable did.
    const bool wasSubscribed = _subscribed;
    if (wasSubscribed) {
        OnDisable();
    }
    _difficultsUI.clear();
    GetGameObject().GetComponentsInChildren<DifficultUI>(_difficultsUI, true);
    if (wasSubscribed) {
        OnEnable();
    }
}

void DifficultChoser::Show(data::SongData& songData) {
    GetGameObject().SetActive(true);
    for (DifficultUI* entry : _difficultsUI) {
        entry->Initialize(songData);
    }
    const gameplay::Difficult* difficult = GetDifficultByID(kDefaultDifficultId);
    if (difficult == nullptr) {
        // A level needs a difficulty; starting one without would fail further on.
        engine::Log::Warning(
            "DifficultChoser has no entry of difficulty id 1; add one so a song can start");
        return;
    }
    DifficultSelected(difficult);
}

void DifficultChoser::Hide() {
    GetGameObject().SetActive(false);
}

const gameplay::Difficult* DifficultChoser::GetDefaultDifficult() const {
    return GetDifficultByID(kDefaultDifficultId);
}

const gameplay::Difficult* DifficultChoser::GetDifficultByID(int id) const {
    for (const DifficultUI* entry : _difficultsUI) {
        if (entry->_difficult._id == id) {
            return &entry->_difficult;
        }
    }
    return nullptr;
}

void DifficultChoser::DifficultSelected(const gameplay::Difficult* difficult) {
    OnDifficultSelected.Raise(difficult);
}

}  // namespace ui
