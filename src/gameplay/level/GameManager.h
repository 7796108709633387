#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"

namespace data {
class SongData;
}

namespace gameplay {

class GameplayControllers;
class GemsController;
class GemsSpawner;
class HitArea;
class LevelContinuer;
class LevelDestroyer;
class LevelFinisher;
class LevelInitializer;
class LevelPauser;
class LevelPlant;
class LevelTutorialController;
class NotesController;
struct Difficult;
struct HitAreaInfo;
struct Song;

// The one entry through which the screens drive levels: set-up, start (directly or through the
// tutorial), pause, loss, continue, continue with loop, moving the band, tear-down. Each step is
// a fixed sequence of calls made by a small step object on the controller bag. Each level's
// playable song hangs under this object.
class GameManager : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(GameManager)

    explicit GameManager(engine::GameObject& owner);
    ~GameManager() override;

    // Once, at boot: the step objects and the controller bag. Does nothing the second time.
    void InitialSetUp();
    // Before every level. Must be followed by DestroyLevel before the next one.
    void InitializeGame(const HitAreaInfo& hitAreaInfo, const Song& song,
                        const data::SongData& songData, const Difficult& difficult,
                        GemsController& gemsController);
    void StartGame();
    void StartTutorialLevel();
    void EndTutorialLevel();
    // Health at 0, or given up from the pause frame: the level is finished, then reported lost.
    void LooseGame();
    void FinishGame();
    void PauseGame();
    void UnPauseGame();
    void ContinuePlayingGame();
    void ContinuePlayingGameWithLoop();
    // A level left during its tutorial ends the tutorial's part first.
    void DestroyLevel();
    // The gameplay screen moved the band (at a song loop).
    void SetNewHitArea(const HitAreaInfo& newHitAreaInfo);

    // nullptr until InitialSetUp.
    [[nodiscard]] GameplayControllers* GetGameplayControllers() const {
        return _gameplayControllers.get();
    }
    // Between InitializeGame and DestroyLevel.
    [[nodiscard]] bool HasLevel() const { return _levelSetUp; }

    void OnDestroy() override;

    engine::Event<> OnLevelLost;
    engine::Event<> OnTutorialFinished;

    engine::Prefab PlayableSongPrefab;
    NotesController* _notesController = nullptr;
    // May stay nullptr: a scene without a plant plays its levels all the same.
    LevelPlant* _plantController = nullptr;
    GemsSpawner* _gemsSpawner = nullptr;
    HitArea* _hitArea = nullptr;

    std::unique_ptr<LevelInitializer> _levelInitializer;
    std::unique_ptr<LevelFinisher> _levelFinisher;
    std::unique_ptr<LevelContinuer> _levelContinuer;
    std::unique_ptr<LevelDestroyer> _levelDestroyer;
    std::unique_ptr<LevelPauser> _levelPauser;
    std::unique_ptr<LevelTutorialController> _levelTutorialController;
    std::unique_ptr<GameplayControllers> _gameplayControllers;

private:
    void Desubscribe();
    // The bag, or nullptr with a warning naming the step that cannot run.
    GameplayControllers* Controllers(const char* step);

    // A connection, not a member subscription: the spawner belongs to the notes controller,
    // which may go first when the scene is torn down.
    engine::ScopedConnection _tutorialEnded;
    bool _levelSetUp = false;
    bool _tutorialRunning = false;
};

}  // namespace gameplay
