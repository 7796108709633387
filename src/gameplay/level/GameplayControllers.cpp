/*
 * Builds the bag that the level steps receive. Both constructors end in the same initialiser list,
 * which takes over the score and health controllers and then binds the public references to them.
 */
#include "gameplay/level/GameplayControllers.h"

#include "gameplay/judging/HPController.h"
#include "gameplay/judging/ScoreController.h"

namespace gameplay {

// Both unique_ptrs must be non-null, since they are dereferenced here. The references bind to the
// owned members rather than to the parameters, which are already empty after the moves.
GameplayControllers::GameplayControllers(PlayableSong* playableSong,
                                         NotesController& notesController,
                                         LevelPlant* plantController, HitArea& hitArea,
                                         std::unique_ptr<ScoreController> scoreController,
                                         std::unique_ptr<HPController> hpController,
                                         GemsSpawner& gemsSpawner)
    : _ownedScoreController(std::move(scoreController)),
      _ownedHPController(std::move(hpController)),
      _playableSong(playableSong),
      _notesController(notesController),
      _plantController(plantController),
      _hitArea(hitArea),
      _scoreController(*_ownedScoreController),
      _hpController(*_ownedHPController),
      _gemsSpawner(gemsSpawner) {}

GameplayControllers::GameplayControllers(NotesController& notesController,
                                         LevelPlant* plantController, HitArea& hitArea,
                                         std::unique_ptr<ScoreController> scoreController,
                                         std::unique_ptr<HPController> hpController,
                                         GemsSpawner& gemsSpawner)
    : GameplayControllers(nullptr, notesController, plantController, hitArea,
                          std::move(scoreController), std::move(hpController), gemsSpawner) {}

// Defaulted here, where ScoreController and HPController are complete types; the header only
// forward-declares them, and unique_ptr cannot delete an incomplete type.
GameplayControllers::~GameplayControllers() = default;

}  // namespace gameplay
