/*
 * Stops a level piece by piece: notes, plant, song, hit area, then gems. Nothing is destroyed and
 * the bag keeps its song pointer, which is what lets LevelContinuer take the same level up again
 * afterwards.
 */
#include "gameplay/level/LevelFinisher.h"

#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/LevelPlant.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/PlayableSong.h"

namespace gameplay {

void LevelFinisher::FinishGame(GameplayControllers& controllers) const {
    controllers._notesController.HandleLevelFinished();
    if (controllers._plantController != nullptr) {
        controllers._plantController->HandleLevelFinished();
    }
    if (controllers._playableSong != nullptr) {
        controllers._playableSong->HandleLevelFinished();
    }
    controllers._hitArea.HandleLevelFinished();
    controllers._gemsSpawner.StopRandomSpawn();
}

}  // namespace gameplay
