/*
 * Takes a level from set-up to teardown by handing each step to a helper object and guarding the
 * order of the steps. InitialSetUp must come first, as it makes the helpers and the
 * GameplayControllers they work on; before that, Controllers returns null and the level steps only
 * log a warning. InitializeGame then prepares a level and subscribes to its events, StartGame or
 * StartTutorialLevel sets it going, and DestroyLevel tears it down. _levelSetUp and
 * _tutorialRunning record how far things have come, so that a repeated call does not subscribe
 * twice.
 */
#include "gameplay/level/GameManager.h"

#include "data/SongData.h"
#include "engine/core/Log.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/LevelContinuer.h"
#include "gameplay/level/LevelDestroyer.h"
#include "gameplay/level/LevelFinisher.h"
#include "gameplay/level/LevelInitializer.h"
#include "gameplay/level/LevelPauser.h"
#include "gameplay/level/LevelTutorialController.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"

namespace gameplay {

GameManager::GameManager(engine::GameObject& owner) : Component(owner) {}

// Defaulted here, where the includes make the helper types complete, as unique_ptr needs in order
// to delete them.
GameManager::~GameManager() = default;

void GameManager::InitialSetUp() {
    // Once set-up has succeeded, further calls change nothing. After a refused call
    // _levelInitializer is still null, so the call can be repeated when the scene is wired.
    if (_levelInitializer) {
        return;
    }
    // These three are dereferenced below, so a null one stops the set-up before anything is made.
    if (_notesController == nullptr || _hitArea == nullptr || _gemsSpawner == nullptr) {
        engine::Log::WarningFormat(
            "GameManager '%s' needs its notes controller, hit area and gem spawner; no level can "
            "be played until the gameplay scene wires them.",
            GetGameObject().Name().c_str());
        return;
    }
    _levelInitializer = std::make_unique<LevelInitializer>(PlayableSongPrefab);
    _gameplayControllers = _levelInitializer->CreateGampleayControllers(
        *_notesController, _plantController, *_hitArea, *_gemsSpawner);
    _levelFinisher = std::make_unique<LevelFinisher>();
    _levelContinuer = std::make_unique<LevelContinuer>();
    _levelDestroyer = std::make_unique<LevelDestroyer>();
    _levelPauser = std::make_unique<LevelPauser>();
    _levelTutorialController = std::make_unique<LevelTutorialController>();
}

void GameManager::InitializeGame(const HitAreaInfo& hitAreaInfo, const Song& song,
                                 const data::SongData& songData, const Difficult& difficult,
                                 GemsController& gemsController) {
    GameplayControllers* controllers = Controllers("InitializeGame");
    if (controllers == nullptr) {
        return;
    }
    if (_levelSetUp) {
        // Its subscriptions would otherwise double every hit and every loss.
        engine::Log::Warning(
            "GameManager.InitializeGame while a level is set up; tearing that level down first. "
            "Call DestroyLevel before the next level.");
        DestroyLevel();
    }
    // On failure nothing is subscribed here and _levelSetUp stays false.
    if (!_levelInitializer->InitializeGame(hitAreaInfo, *controllers, song, songData, difficult,
                                           GetGameObject(), gemsController)) {
        return;
    }
    _levelSetUp = true;
    controllers->_hpController.OnDead.Subscribe(this, &GameManager::LooseGame);
    if (NotesSpawner* spawner = controllers->_notesController.GetNotesSpawner()) {
        // The spawner's event is what moves a tutorial on to the real level; the connection is
        // kept so that Desubscribe can release it.
        _tutorialEnded = spawner->OnTutorialEnded.Connect([this] { EndTutorialLevel(); });
    }
}

void GameManager::StartGame() {
    if (GameplayControllers* controllers = Controllers("StartGame")) {
        _levelInitializer->StartGame(*controllers);
    }
}

void GameManager::StartTutorialLevel() {
    GameplayControllers* controllers = Controllers("StartTutorialLevel");
    if (controllers == nullptr) {
        return;
    }
    if (_tutorialRunning) {
        // A second start would double the tutorial's handlers and take health off twice.
        engine::Log::Warning(
            "GameManager.StartTutorialLevel while the tutorial runs; it does "
            "nothing.");
        return;
    }
    // Raised before the call, so that a tutorial ending within StartTutorial would still be
    // accepted by EndTutorialLevel.
    _tutorialRunning = true;
    _levelTutorialController->StartTutorial(*controllers);
}

void GameManager::EndTutorialLevel() {
    GameplayControllers* controllers = Controllers("EndTutorialLevel");
    if (controllers == nullptr) {
        return;
    }
    if (!_tutorialRunning) {
        // Health loss would be switched on a second time: every miss would count twice.
        engine::Log::Warning(
            "GameManager.EndTutorialLevel without a tutorial running; it does "
            "nothing.");
        return;
    }
    _tutorialRunning = false;
    _levelTutorialController->EndTutorial(*controllers);
    // Comes before the event, so listeners to OnTutorialFinished run after the level's start step.
    StartGame();
    OnTutorialFinished.Raise();
}

void GameManager::LooseGame() {
    // Checked here as well as in FinishGame, so that OnLevelLost is not raised when there was
    // nothing to finish.
    if (Controllers("LooseGame") == nullptr) {
        return;
    }
    FinishGame();
    OnLevelLost.Raise();
}

void GameManager::FinishGame() {
    if (GameplayControllers* controllers = Controllers("FinishGame")) {
        _levelFinisher->FinishGame(*controllers);
    }
}

void GameManager::PauseGame() {
    if (GameplayControllers* controllers = Controllers("PauseGame")) {
        _levelPauser->PauseGame(*controllers);
    }
}

void GameManager::UnPauseGame() {
    if (GameplayControllers* controllers = Controllers("UnPauseGame")) {
        _levelPauser->UnPauseGame(*controllers);
    }
}

void GameManager::ContinuePlayingGame() {
    if (GameplayControllers* controllers = Controllers("ContinuePlayingGame")) {
        _levelContinuer->ContinueGame(*controllers);
    }
}

void GameManager::ContinuePlayingGameWithLoop() {
    if (GameplayControllers* controllers = Controllers("ContinuePlayingGameWithLoop")) {
        _levelContinuer->ContinueGameWithLoop(*controllers);
        engine::Log::Info("CONTINUE LEVEL WITH SONG LOOP");
    }
}

void GameManager::DestroyLevel() {
    GameplayControllers* controllers = Controllers("DestroyLevel");
    if (controllers == nullptr) {
        return;
    }
    if (_tutorialRunning) {
        // Left during the tutorial: its handlers would stay on the band, and health loss stay
        // off, in every later level.
        _tutorialRunning = false;
        _levelTutorialController->EndTutorial(*controllers);
    }
    _levelDestroyer->DestroyLevel(*controllers);
    // Clears _levelSetUp too, so the next InitializeGame goes ahead without a second teardown.
    Desubscribe();
}

void GameManager::SetNewHitArea(const HitAreaInfo& newHitAreaInfo) {
    GameplayControllers* controllers = Controllers("SetNewHitArea");
    if (controllers == nullptr) {
        return;
    }
    controllers->_hitArea.SetNewHitArea(newHitAreaInfo);
    // Follows the move, so the notes controller is handed the hit area with its new band already
    // set.
    controllers->_notesController.HandleHitAreaMoved(controllers->_hitArea);
}

void GameManager::OnDestroy() {
    // Desubscribe dereferences the controllers, which do not exist if InitialSetUp never
    // succeeded. Testing the pointer directly keeps that case free of the warning Controllers
    // would log.
    if (_gameplayControllers) {
        Desubscribe();
    }
}

// Can run with no level set up, since neither DestroyLevel nor OnDestroy checks _levelSetUp first.
void GameManager::Desubscribe() {
    _gameplayControllers->_hpController.OnDead.Unsubscribe(this, &GameManager::LooseGame);
    _tutorialEnded.Release();
    _levelSetUp = false;
}

// Gate for the level steps: step is the caller's name, used only in the warning. The result may be
// null and must be checked; _gameplayControllers keeps ownership.
GameplayControllers* GameManager::Controllers(const char* step) {
    if (!_gameplayControllers) {
        engine::Log::WarningFormat(
            "GameManager.%s before InitialSetUp made the level steps; it does nothing. Call "
            "InitialSetUp once the gameplay scene is built.",
            step);
    }
    return _gameplayControllers.get();
}

}  // namespace gameplay
