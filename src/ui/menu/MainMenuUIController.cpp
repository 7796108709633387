/*
 * Leads the player from the song list to a started level. Initialize hands the data to the
 * choosers and must come before Show can fill anything; OnEnable and OnDisable connect and release
 * their events. A song choice is stored, the list gives way to the difficulty chooser, and the
 * chosen difficulty goes out together with the stored song. Choosers that are not set are skipped
 * throughout, and the getters then return empty results.
 */
#include "ui/menu/MainMenuUIController.h"

#include "data/UserData.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "ui/menu/DifficultChoser.h"
#include "ui/menu/MainMenuScoresUI.h"
#include "ui/menu/SongChoser.h"

namespace ui {

void MainMenuUIController::Initialize(data::UserData& initialUserData,
                                      const std::vector<std::shared_ptr<gameplay::Song>>& songs,
                                      gameplay::GemsController& gemsController,
                                      const std::shared_ptr<gameplay::Song>& tutorialSong,
                                      std::function<void()> showLeaderboard) {
    _scoresUI = GetGameObject().GetComponentInChildren<MainMenuScoresUI>(true);
    userData = &initialUserData;
    if (_songChooser != nullptr) {
        _songChooser->Initialize(initialUserData, songs, gemsController, tutorialSong);
    }
    if (_difficultChooser != nullptr) {
        _difficultChooser->Initialize();
    }
    // An empty function is not connected, since calling it on a press would throw. The connection
    // is kept so that OnDestroy can end it.
    if (_leaderboardButton != nullptr && showLeaderboard) {
        _leaderboardListener = _leaderboardButton->onClick.Connect(std::move(showLeaderboard));
    }
}

void MainMenuUIController::OnEnable() {
    UIPanel::OnEnable();
    if (_songChooser != nullptr) {
        _songChooser->OnSongSelected.Subscribe(this, &MainMenuUIController::SongSelected);
    }
    if (_difficultChooser != nullptr) {
        _difficultChooser->OnDifficultSelected.Subscribe(this, &MainMenuUIController::StartLevel);
    }
    _subscribed = true;
}

// The flag lets a disable without a matching enable skip the unsubscribing, while the base panel's
// own step runs in either case.
void MainMenuUIController::OnDisable() {
    UIPanel::OnDisable();
    // Being destroyed, the choosers below have gone first, and their events with them.
    if (!_subscribed || GetGameObject().IsDestroyed()) {
        _subscribed = false;
        return;
    }
    if (_songChooser != nullptr) {
        _songChooser->OnSongSelected.Unsubscribe(this, &MainMenuUIController::SongSelected);
    }
    if (_difficultChooser != nullptr) {
        _difficultChooser->OnDifficultSelected.Unsubscribe(this, &MainMenuUIController::StartLevel);
    }
    _subscribed = false;
}

void MainMenuUIController::OnDestroy() {
    // The connection outlives the button safely, wherever the button sits.
    _leaderboardListener.Disconnect();
}

void MainMenuUIController::Show() {
    UIPanel::Show();
    ShowSongSelection();
}

void MainMenuUIController::ShowSongSelection() {
    if (userData == nullptr) {
        return;  // not initialised: nothing to show yet
    }
    // Read from the user data at each showing, so scores changed by a level appear on return.
    if (_scoresUI != nullptr) {
        _scoresUI->Show(*userData);
    }
    if (_songChooser != nullptr) {
        _songChooser->Show(*userData);
    }
    if (_difficultChooser != nullptr) {
        _difficultChooser->Hide();
    }
}

void MainMenuUIController::SongSelected(const gameplay::Song* song, data::SongData* songData) {
    // Both fields must be set before the chooser is shown: its Show selects the default difficulty
    // at once, which runs StartLevel inside this call. Stored later, the level would start with
    // the previous song, or with null on the first choice.
    _songSelected = song;
    _songSelectedData = songData;
    ShowDifficultSelection();
}

void MainMenuUIController::ShowDifficultSelection() {
    if (_songChooser != nullptr) {
        _songChooser->Hide();
    }
    // Without song data the chooser is not shown, so no default difficulty is selected and no
    // level starts from here.
    if (_difficultChooser != nullptr && _songSelectedData != nullptr) {
        _difficultChooser->Show(*_songSelectedData);
    }
}

void MainMenuUIController::StartLevel(const gameplay::Difficult* difficult) {
    OnStartLevelButtonPressed.Raise(difficult, _songSelected, _songSelectedData);
}

std::vector<std::shared_ptr<data::SongData>> MainMenuUIController::GetSongsData() const {
    return _songChooser != nullptr ? _songChooser->GetSongsData()
                                   : std::vector<std::shared_ptr<data::SongData>>{};
}

const std::vector<std::shared_ptr<gameplay::Song>>& MainMenuUIController::GetSongs() const {
    // The function returns a reference, so the empty result needs a vector that outlives the call.
    static const std::vector<std::shared_ptr<gameplay::Song>> kNone;
    return _songChooser != nullptr ? _songChooser->GetSongs() : kNone;
}

SongUI* MainMenuUIController::GetDefaultSongUI() const {
    return _songChooser != nullptr ? _songChooser->GetDefaultSongUI() : nullptr;
}

const gameplay::Difficult* MainMenuUIController::GetDefaultDifficult() const {
    return _difficultChooser != nullptr ? _difficultChooser->GetDefaultDifficult() : nullptr;
}

}  // namespace ui
