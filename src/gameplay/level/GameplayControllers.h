#pragma once

#include <memory>

namespace gameplay {

class GemsSpawner;
class HitArea;
class HPController;
class LevelPlant;
class NotesController;
class PlayableSong;
class ScoreController;

// The controllers of a level, handed to every level step and to the screens. Made once per
// gameplay scene and kept for every level played in it; only the playable song changes, at each
// set-up. Borrows the scene's pieces and owns the score and health controllers made for it.
class GameplayControllers {
public:
    GameplayControllers(PlayableSong* playableSong, NotesController& notesController,
                        LevelPlant* plantController, HitArea& hitArea,
                        std::unique_ptr<ScoreController> scoreController,
                        std::unique_ptr<HPController> hpController, GemsSpawner& gemsSpawner);
    // Without a playable song: the one-time set-up, before any level.
    GameplayControllers(NotesController& notesController, LevelPlant* plantController,
                        HitArea& hitArea, std::unique_ptr<ScoreController> scoreController,
                        std::unique_ptr<HPController> hpController, GemsSpawner& gemsSpawner);
    ~GameplayControllers();
    GameplayControllers(const GameplayControllers&) = delete;
    GameplayControllers& operator=(const GameplayControllers&) = delete;

    void SetPlayableSong(PlayableSong* playableSong) { _playableSong = playableSong; }

private:
    // Declared before the references below, which are bound to them.
    std::unique_ptr<ScoreController> _ownedScoreController;
    std::unique_ptr<HPController> _ownedHPController;

public:
    // The level's song; nullptr between a tear-down and the next set-up.
    PlayableSong* _playableSong = nullptr;
    NotesController& _notesController;
    // nullptr in a scene without a plant; the steps then leave the plant out.
    LevelPlant* _plantController = nullptr;
    HitArea& _hitArea;
    ScoreController& _scoreController;
    HPController& _hpController;
    GemsSpawner& _gemsSpawner;
};

}  // namespace gameplay
