/*
 * Runs the flow between menu, countdown, level, results and win screens by listening to the
 * screens and the game manager and answering with level operations and changes of the visible
 * screens. InitialSetUp wires this up and has to follow Awake, which finds the screens. A normal
 * level is built by LevelInitialize, starts or continues when a countdown ends through the single
 * _countFinished connection, and is taken down by LeaveLevel; the tutorial skips the wait. Song
 * records from the menu and the gem wallet are folded into the player record before it is handed
 * out for saving.
 */
#include "ui/screens/UIManager.h"

#include <utility>

#include "data/SongData.h"
#include "data/UserData.h"
#include "data/UserDataController.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/PlayableSong.h"
#include "presentation/haptics/HapticsController.h"
#include "presentation/plant/DanceTempo.h"
#include "services/PlatformServiceController.h"
#include "ui/menu/MainMenuUIController.h"
#include "ui/menu/SongUI.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/GemsReward.h"
#include "ui/screens/GemsUI.h"
#include "ui/screens/InitialCountDown.h"
#include "ui/screens/LoadingUI.h"
#include "ui/screens/ProgressBar.h"
#include "ui/screens/ResulstUIController.h"
#include "ui/screens/ScoreUI.h"
#include "ui/screens/WinUI.h"

namespace ui {

namespace {

template <typename Panel>
void SetShown(Panel* panel, bool shown) {
    if (panel == nullptr) {
        return;
    }
    if (shown) {
        panel->Show();
    } else {
        panel->Hide();
    }
}

}  // namespace

UIManager::UIManager(engine::GameObject& owner) : Component(owner) {}

// Defined here, where UserDataController is a complete type; the header only forward-declares it,
// and the unique_ptr member could not be destroyed there.
UIManager::~UIManager() = default;

void UIManager::Awake() {
    FindScreens();
}

// Overwrites the seven screen pointers with what the search finds. _gameManager,
// _hapticsController and _danceTempo are not looked up, and InitialSetUp uses _gameManager without
// a check, so it must be set by then.
void UIManager::FindScreens() {
    engine::GameObject& self = GetGameObject();
    _mainMenuUI = self.GetComponentInChildren<MainMenuUIController>(true);
    _gameplayUI = self.GetComponentInChildren<GameplayUIController>(true);
    _resultsUI = self.GetComponentInChildren<ResulstUIController>(true);
    _initialCountDown = self.GetComponentInChildren<InitialCountDown>(true);
    _loadingUI = self.GetComponentInChildren<LoadingUI>(true);
    _gemsUI = self.GetComponentInChildren<GemsUI>(true);
    _winUI = self.GetComponentInChildren<WinUI>(true);
}

void UIManager::InitialSetUp(std::shared_ptr<data::UserData> userData,
                             const std::vector<std::shared_ptr<gameplay::Song>>& songs,
                             bool isTutorial, std::shared_ptr<gameplay::Song> TutorialSong,
                             services::PlatformServiceController& servicesController) {
    _userDataController =
        std::make_unique<data::UserDataController>(std::move(userData), servicesController);
    // The gem counter comes before the menu, because the menu and the win reward below are given
    // the wallet that GetGemsController returns.
    _gemsUI->Initialize(*_userDataController->GetUserData());

    // Collects the lasting connections in one list, so ReleaseSubscriptions can drop them
    // together; the two that come and go with a level or a count have members of their own.
    auto add = [this](engine::Connection connection) {
        _setUpConnections.emplace_back(std::move(connection));
    };
    add(_loadingUI->OnLoadFinished.Connect([this] { ShowMainMenuUI(); }));
    add(_resultsUI->OnBackToMainMenu.Connect([this] { BackToMainMenuFromGameplay(); }));
    add(_resultsUI->OnLevelContinue.Connect([this] { CountdownAndContinueLevel(); }));
    add(_resultsUI->OnShowWinUI.Connect([this] { HandleLevelWin(); }));
    add(_winUI->OnBackToMainMenu.Connect([this] { BackToMainMenuFromGameplay(); }));
    add(_winUI->OnContinueLevelWithLoop.Connect([this] { CountdownAndContinueLevelWithLoop(); }));
    add(_mainMenuUI->OnStartLevelButtonPressed.Connect([this](const gameplay::Difficult* difficult,
                                                              const gameplay::Song* song,
                                                              data::SongData* songData) {
        // The event carries plain pointers; a start with any of the three missing is ignored,
        // since StartInitialCountDown takes references.
        if (difficult != nullptr && song != nullptr && songData != nullptr) {
            StartInitialCountDown(*difficult, *song, *songData);
        }
    }));
    add(_gameplayUI->OnHitAreaMoved.Connect(
        [this](const gameplay::HitAreaInfo& info) { HitAreaMoved(info); }));
    add(_gameplayUI->OnGamePaused.Connect([this] { PauseGame(); }));
    add(_gameplayUI->OnGameUnPaused.Connect([this] { UnPauseGame(); }));
    add(_gameplayUI->OnForceLoose.Connect([this] { ForceLoose(); }));

    // The menu's callback captures this plain pointer, so the services controller must outlive the
    // menu's use of it.
    services::PlatformServiceController* services = &servicesController;
    _mainMenuUI->Initialize(*_userDataController->GetUserData(), songs,
                            *_gemsUI->GetGemsController(), TutorialSong,
                            [services] { services->ShowLeaderBoard(); });
    // The win screen finds its reward when first shown; it gets its wallet before that.
    GemsReward* reward = _winUI->_gemsReward != nullptr
                             ? _winUI->_gemsReward
                             : _winUI->GetGameObject().GetComponentInChildren<GemsReward>(true);
    if (reward != nullptr) {
        reward->_gemsController = _gemsUI->GetGemsController();
    }

    // Connected before the manager's own set-up and before a tutorial can start, so a loss or
    // finish raised from then on reaches this class.
    add(_gameManager->OnLevelLost.Connect([this] { HandleLevelLost(); }));
    add(_gameManager->OnTutorialFinished.Connect([this] { HandleTutorialFinished(); }));
    _gameManager->InitialSetUp();

    if (isTutorial) {
        StartTutorial();
    } else {
        ShowMainMenuUI();
    }
}

void UIManager::OnDestroy() {
    ReleaseSubscriptions();
}

// The callbacks capture this, so none of them may stay connected once the manager is destroyed.
void UIManager::ReleaseSubscriptions() {
    _setUpConnections.clear();
    _countFinished.Release();
    _songLoop.Release();
}

// Refreshes the record in steps before returning it: song progress and total score, then gems if
// there is a wallet, then the last played song is reset. Calling it therefore changes the record,
// not just reads it.
std::shared_ptr<data::UserData> UIManager::GetUserDataToSave() {
    if (_userDataController == nullptr) {
        return nullptr;
    }
    UpdateSongsData();
    if (_gemsUI != nullptr) {
        if (const gameplay::GemsController* wallet = _gemsUI->GetGemsController()) {
            _userDataController->UpdateGemsData(*wallet);
        }
    }
    _userDataController->ResetLastPlayedSong();
    return _userDataController->GetUserData();
}

const std::vector<std::shared_ptr<gameplay::Song>>& UIManager::GetSongs() {
    // Looks the menu up on demand, so the songs can be asked for before Awake has run.
    if (_mainMenuUI == nullptr) {
        _mainMenuUI = GetGameObject().GetComponentInChildren<MainMenuUIController>(true);
    }
    return _mainMenuUI->GetSongs();
}

// --- screens ------------------------------------------------------------------------------

// Each screen operation is one row of what it shows, hides or leaves alone, applied in the
// screens' column order: loading, countdown, menu, gem counter, gameplay, results, win.
void UIManager::ShowScreens(const ScreensRow& row, Screens shown) {
    // Generic because each screen pointer has its own type. Keep leaves the panel untouched, and a
    // null panel is skipped by SetShown.
    auto apply = [](auto* panel, Visibility visibility) {
        if (visibility != Visibility::Keep) {
            SetShown(panel, visibility == Visibility::Show);
        }
    };
    apply(_loadingUI, row.loading);
    apply(_initialCountDown, row.countdown);
    apply(_mainMenuUI, row.menu);
    apply(_gemsUI, row.gems);
    apply(_gameplayUI, row.gameplay);
    apply(_resultsUI, row.results);
    apply(_winUI, row.win);
    // Set last, so code run by a panel's Show or Hide still reads the previous value from Shown().
    _shown = shown;
}

void UIManager::ShowMainMenuUI() {
    using enum Visibility;
    // The values follow the field order of ScreensRow: here the third and fourth, menu and gem
    // counter, are shown and the other five hidden. Adding or moving a field means changing every
    // row.
    ShowScreens({Hide, Hide, Show, Show, Hide, Hide, Hide}, Screens::MainMenu);
}

void UIManager::ShowInitialCountDown() {
    using enum Visibility;
    ShowScreens({Hide, Show, Hide, Show, Show, Hide, Hide}, Screens::InitialCountDown);
}

void UIManager::ShowGameplayUI() {
    using enum Visibility;
    // The only row with Keep: the loading screen stays as it was, shown or hidden, when play
    // begins.
    ShowScreens({Keep, Hide, Hide, Show, Show, Hide, Hide}, Screens::Gameplay);
}

void UIManager::ShowResultsUI() {
    using enum Visibility;
    ShowScreens({Hide, Hide, Hide, Hide, Hide, Show, Hide}, Screens::Results);
}

void UIManager::ShowWInUI() {
    using enum Visibility;
    // The menu is shown along with the win screen, so a new level can be started while the won one
    // still exists; StartInitialCountDown handles that case.
    ShowScreens({Hide, Hide, Show, Show, Hide, Hide, Show}, Screens::Win);
}

void UIManager::ShowLoadingUI() {
    using enum Visibility;
    ShowScreens({Show, Hide, Hide, Show, Show, Hide, Hide}, Screens::Loading);
}

// --- levels -------------------------------------------------------------------------------

void UIManager::LevelInitialize(const gameplay::Difficult& difficult, const gameplay::Song& song,
                                data::SongData& songData) {
    gameplay::GameplayControllers& controllers = *_gameManager->GetGameplayControllers();
    // A plain pointer, so the song has to outlive the level; LeaveLevel resets it.
    _levelSong = &song;
    // The order matters from here on: the gameplay screen is initialized first, then asked for the
    // hit area that InitializeGame needs, and LateInitialization follows once the game is set up.
    // The playable song is dereferenced only after InitializeGame.
    _gameplayUI->Initialize(controllers._hpController._hp, controllers._hitArea);
    const gameplay::HitAreaInfo hitAreaInfo =
        _gameplayUI->GetHitAreaInfo(_gameManager->_hitArea->GetTransform());
    _gameManager->InitializeGame(hitAreaInfo, song, songData, difficult,
                                 *_gemsUI->GetGemsController());
    _gameplayUI->LateInitialization(controllers, songData, difficult);
    _resultsUI->Initialize(songData, controllers._scoreController, *controllers._playableSong,
                           difficult);
    // The song goes with the level; the connection is dropped with it, or at the next level.
    _songLoop = controllers._playableSong->OnSongLoop.Connect([this] { MoveHitArea(); });
    if (_hapticsController != nullptr) {
        _hapticsController->Initialize(controllers._hitArea, controllers._gemsSpawner);
    }
    if (_danceTempo != nullptr) {
        const gameplay::PlayableSong& playable = *controllers._playableSong;
        // Following needs both the song's rhythm data and a playing source. Without either, Forget
        // makes sure the dance does not keep to the beat of an earlier level.
        if (song._rythmData != nullptr && playable._source != nullptr) {
            _danceTempo->Follow(*song._rythmData, *playable._source);
        } else {
            _danceTempo->Forget();
        }
    }
    _initialCountDown->StartCountdown(&difficult, &song, &songData);
    _userDataController->Initialize(controllers._scoreController, song);
}

void UIManager::WaitForCount(void (UIManager::*handler)(const gameplay::Difficult*,
                                                        const gameplay::Song*, data::SongData*)) {
    // Assigning drops the previous connection, so an abandoned wait cannot fire along with the new
    // one. The member pointer lets StartLevel, ContinueLevel and ContinueLevelWithLoop share this
    // lambda. Callers start the count first, so its end must come after StartCountdown returns.
    _countFinished = _initialCountDown->OnCountDownFinished.Connect(
        [this, handler](const gameplay::Difficult* d, const gameplay::Song* s, data::SongData* r) {
            (this->*handler)(d, s, r);
        });
}

void UIManager::StartInitialCountDown(const gameplay::Difficult& difficult,
                                      const gameplay::Song& song, data::SongData& songData) {
    if (_gameManager->HasLevel()) {
        // A start from the menu under the win screen: the level won is left first, as the
        // win screen's own way back would, so two levels never overlap.
        LeaveLevel();
    }
    ShowInitialCountDown();
    LevelInitialize(difficult, song, songData);
    WaitForCount(&UIManager::StartLevel);
}

// The arguments are there to match the signature WaitForCount expects; the level was already built
// from the same values by LevelInitialize.
void UIManager::StartLevel(const gameplay::Difficult* /*difficult*/, const gameplay::Song* /*song*/,
                           data::SongData* /*songData*/) {
    _gameManager->StartGame();
    ShowGameplayUI();
    // Makes the handler run once per count. It comes last because the call arrived through this
    // very connection.
    _countFinished.Release();
}

void UIManager::StartTutorial() {
    // The song comes from the menu's default entry, so the menu must be initialized before this
    // runs; InitialSetUp calls it at its end.
    const SongUI* entry = _mainMenuUI->GetDefaultSongUI();
    const gameplay::Difficult* difficult = _mainMenuUI->GetDefaultDifficult();
    if (entry == nullptr || difficult == nullptr || entry->GetSong() == nullptr ||
        entry->GetSongData() == nullptr) {
        // No song to teach with: the menu is still a way into the game.
        engine::Log::Warning("The menu has no default song for the tutorial; showing the menu");
        ShowMainMenuUI();
        return;
    }
    StartTutorialLevel(*difficult, *entry->GetSong(), *entry->GetSongData());
}

void UIManager::StartTutorialLevel(const gameplay::Difficult& difficult, const gameplay::Song& song,
                                   data::SongData& songData) {
    // This also starts the countdown, but no handler is connected to its end here: the next call
    // hides the countdown and the level is started directly below.
    LevelInitialize(difficult, song, songData);
    ShowGameplayUI();
    _gameplayUI->ShowTutorialUI();
    _gameManager->StartTutorialLevel();
}

void UIManager::HandleTutorialFinished() {
    _gameplayUI->HandleTutorialFinished();
    _userDataController->IncreaseTimesPlayed();
}

void UIManager::HandleLevelLost() {
    // The progress bar and score are moved before ShowResultsUI hides the gameplay screen; left
    // under it, they would vanish with it.
    _resultsUI->MoveToThisPanel(_gameplayUI->_progressBar->GetTransform());
    _resultsUI->MoveToThisPanel(_gameplayUI->_scoreUI->GetTransform());
    ShowResultsUI();
}

void UIManager::StartCountdownWithLevelAlreadyStarted() {
    ShowInitialCountDown();
    // Null arguments are fine here because the level is already set up and the continue handlers
    // ignore them.
    _initialCountDown->StartCountdown(nullptr, nullptr, nullptr);
}

void UIManager::CountdownAndContinueLevel() {
    StartCountdownWithLevelAlreadyStarted();
    WaitForCount(&UIManager::ContinueLevel);
}

void UIManager::ContinueLevel(const gameplay::Difficult* /*difficult*/,
                              const gameplay::Song* /*song*/, data::SongData* /*songData*/) {
    _gameManager->ContinuePlayingGame();
    ShowGameplayUI();
    _countFinished.Release();
}

// Reached from the results screen's OnShowWinUI, not from the game manager. The level is not
// destroyed, which is what lets the win screen offer to continue it. The progress bar moves on
// before the results screen, which took it at the loss, is hidden.
void UIManager::HandleLevelWin() {
    _winUI->MoveToThisPanel(_gameplayUI->_progressBar->GetTransform());
    ShowWInUI();
}

void UIManager::CountdownAndContinueLevelWithLoop() {
    StartCountdownWithLevelAlreadyStarted();
    WaitForCount(&UIManager::ContinueLevelWithLoop);
}

void UIManager::ContinueLevelWithLoop(const gameplay::Difficult* /*difficult*/,
                                      const gameplay::Song* /*song*/,
                                      data::SongData* /*songData*/) {
    _gameManager->ContinuePlayingGameWithLoop();
    ShowGameplayUI();
    _countFinished.Release();
}

void UIManager::BackToMainMenuFromGameplay() {
    LeaveLevel();
    ShowMainMenuUI();
}

void UIManager::LeaveLevel() {
    // Done before the level check, so song progress is recorded even when the level is already
    // gone.
    UpdateSongsData();
    if (!_gameManager->HasLevel()) {
        return;  // left already (a second way back in the same frame)
    }
    // This reference is used only until DestroyLevel; anything that has to detach from the level's
    // controllers belongs above that call.
    gameplay::GameplayControllers& controllers = *_gameManager->GetGameplayControllers();
    if (_hapticsController != nullptr) {
        _hapticsController->HandleLevelDestroyed(controllers._hitArea, controllers._gemsSpawner);
    }
    if (_danceTempo != nullptr) {
        _danceTempo->Forget();  // the beat belonged to the level's song
    }
    _gameplayUI->HandleLevelDestroy(controllers);
    _songLoop.Release();
    // Drops a count still being waited for, so its end cannot start or continue a level that no
    // longer exists.
    _countFinished.Release();
    _gameManager->DestroyLevel();
    _levelSong = nullptr;
}

void UIManager::UpdateSongsData() {
    // A local copy of the shared pointers, which keeps the records alive through the loop. With no
    // records, the total score is left alone too.
    const std::vector<std::shared_ptr<data::SongData>> records = _mainMenuUI->GetSongsData();
    if (records.empty()) {
        return;
    }
    for (const auto& record : records) {
        _userDataController->UpdateSongProgressData(*record);
    }
    // Runs after the loop, so the total is updated once the progress of every record has been
    // passed on.
    _userDataController->UpdateTotalScoreData();
}

// Called on each loop of the level's song. The game manager is not told here; the new area reaches
// it through the screen's OnHitAreaMoved and HitAreaMoved.
void UIManager::MoveHitArea() {
    _gameplayUI->MoveHitArea(_gameManager->_hitArea->GetTransform());
}

void UIManager::HitAreaMoved(const gameplay::HitAreaInfo& hitAreaInfo) {
    _gameManager->SetNewHitArea(hitAreaInfo);
}

void UIManager::PauseGame() {
    _gameManager->PauseGame();
}

void UIManager::UnPauseGame() {
    _gameManager->UnPauseGame();
}

// Shows nothing itself: the results screen follows when the game manager raises OnLevelLost.
void UIManager::ForceLoose() {
    _gameManager->LooseGame();
}

}  // namespace ui
