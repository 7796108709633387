/*
 * Joins the gameplay screen, the optional countdown and the game manager for the length of a
 * level. StartLevel prepares the screen, passes its band to the manager, and reaches Begin either
 * directly or through CountdownFinished. During play, each song loop asks the screen to move the
 * band, and the screen's own event later brings the new band back to the manager.
 */
#include "boot/LevelScreenFlow.h"

#include "boot/prefabs/GameplayScreenBuilder.h"
#include "engine/scene/GameObject.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/notes/PlayableSong.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/InitialCountDown.h"

namespace boot {

// The subscriptions hold this object's address until the destructor removes them. The screen's
// controller, and the countdown if there is one, must therefore outlive the flow.
LevelScreenFlow::LevelScreenFlow(gameplay::GameManager& gameManager,
                                 prefabs::GameplayScreen& screen, ui::InitialCountDown* countdown)
    : _gameManager(gameManager), _screen(screen), _countdown(countdown) {
    ui::GameplayUIController& ui = *_screen.controller;
    ui.OnHitAreaMoved.Subscribe(this, &LevelScreenFlow::HitAreaMoved);
    ui.OnGamePaused.Subscribe(this, &LevelScreenFlow::PauseGame);
    ui.OnGameUnPaused.Subscribe(this, &LevelScreenFlow::UnPauseGame);
    ui.OnForceLoose.Subscribe(this, &LevelScreenFlow::ForceLoose);
}

LevelScreenFlow::~LevelScreenFlow() {
    ui::GameplayUIController& ui = *_screen.controller;
    ui.OnHitAreaMoved.Unsubscribe(this, &LevelScreenFlow::HitAreaMoved);
    ui.OnGamePaused.Unsubscribe(this, &LevelScreenFlow::PauseGame);
    ui.OnGameUnPaused.Unsubscribe(this, &LevelScreenFlow::UnPauseGame);
    ui.OnForceLoose.Unsubscribe(this, &LevelScreenFlow::ForceLoose);
    if (_countdown != nullptr) {
        _countdown->OnCountDownFinished.Unsubscribe(this, &LevelScreenFlow::CountdownFinished);
    }
}

void LevelScreenFlow::StartLevel(const gameplay::Song& song, data::SongData& songData,
                                 const gameplay::Difficult& difficult,
                                 gameplay::GemsController& wallet) {
    gameplay::GameplayControllers* controllers = _gameManager.GetGameplayControllers();
    // The controllers are made on the first level only. Later levels find them in the manager and
    // skip the set-up.
    if (controllers == nullptr) {
        _gameManager.InitialSetUp();
        controllers = _gameManager.GetGameplayControllers();
    }
    ui::GameplayUIController& ui = *_screen.controller;
    ui.Show();
    ui.Initialize(controllers->_hpController._hp, controllers->_hitArea);
    // Read before InitializeGame, which needs the band as an argument. LateInitialization has to
    // follow that call, since it receives the controllers of a level already set up.
    const gameplay::HitAreaInfo band = ui.GetHitAreaInfo(controllers->_hitArea.GetTransform());
    _gameManager.InitializeGame(band, song, songData, difficult, wallet);
    ui.LateInitialization(*controllers, songData, difficult);
    if (controllers->_playableSong != nullptr) {
        // The song goes with the level, and its subscriptions with it.
        controllers->_playableSong->OnSongLoop.Subscribe(this, &LevelScreenFlow::MoveHitArea);
    }
    if (_countdown == nullptr) {
        Begin();
        return;
    }
    _countdown->Show();
    _countdown->StartCountdown(&difficult, &song, &songData);
    // Starting again during a count keeps the one subscription, so a finished count is not handled
    // twice.
    if (!_waitingForCount) {
        _countdown->OnCountDownFinished.Subscribe(this, &LevelScreenFlow::CountdownFinished);
        _waitingForCount = true;
    }
}

bool LevelScreenFlow::Counting() const {
    return _waitingForCount;
}

void LevelScreenFlow::CountdownFinished(const gameplay::Difficult* /*difficult*/,
                                        const gameplay::Song* /*song*/,
                                        data::SongData* /*songData*/) {
    // StartLevel subscribes afresh for each count, so this one ends here. The flag is cleared
    // before Begin, which means Counting() is already false when the game starts. The arguments go
    // unused because the manager received the song and difficulty at set-up.
    _countdown->OnCountDownFinished.Unsubscribe(this, &LevelScreenFlow::CountdownFinished);
    _waitingForCount = false;
    _countdown->Hide();
    Begin();
}

void LevelScreenFlow::Begin() {
    _gameManager.StartGame();
}

void LevelScreenFlow::DestroyLevel() {
    // Cancels a count under way, as its finish would otherwise call StartGame on a level that has
    // been torn down.
    if (_waitingForCount && _countdown != nullptr) {
        _countdown->OnCountDownFinished.Unsubscribe(this, &LevelScreenFlow::CountdownFinished);
        _waitingForCount = false;
        _countdown->Hide();
    }
    if (gameplay::GameplayControllers* controllers = _gameManager.GetGameplayControllers()) {
        // The screen is given the controllers while the manager's level still stands, so this must
        // stay ahead of the manager's DestroyLevel.
        _screen.controller->HandleLevelDestroy(*controllers);
    }
    _gameManager.DestroyLevel();
}

void LevelScreenFlow::MoveHitArea() {
    // Before the first set-up there is no hit area to move, and the call does nothing.
    if (gameplay::GameplayControllers* controllers = _gameManager.GetGameplayControllers()) {
        _screen.controller->MoveHitArea(controllers->_hitArea.GetTransform());
    }
}

void LevelScreenFlow::HitAreaMoved(const gameplay::HitAreaInfo& hitAreaInfo) {
    ++_bandMoves;
    _gameManager.SetNewHitArea(hitAreaInfo);
}

void LevelScreenFlow::PauseGame() {
    _gameManager.PauseGame();
}

void LevelScreenFlow::UnPauseGame() {
    _gameManager.UnPauseGame();
}

void LevelScreenFlow::ForceLoose() {
    _gameManager.LooseGame();
}

}  // namespace boot
