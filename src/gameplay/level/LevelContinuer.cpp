/*
 * Resumes a stopped level by passing the continue on to the song, the plant and the notes, then
 * refilling health. The two variants differ in the call made on the song and in whether gems start
 * dropping at once. Song and plant are skipped when the bag has none.
 */
#include "gameplay/level/LevelContinuer.h"

#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/LevelPlant.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/PlayableSong.h"

namespace gameplay {

void LevelContinuer::ContinueGame(GameplayControllers& controllers) const {
    if (controllers._playableSong != nullptr) {
        controllers._playableSong->HandleContinueLevel();
    }
    if (controllers._plantController != nullptr) {
        controllers._plantController->HandleContinueLevel();
    }
    controllers._notesController.HandleLevelContinue();
    controllers._hpController._hp.RestartHP();
    // Counterpart of the StopRandomSpawn made when the level was finished; without it no gems
    // would be started by this step.
    controllers._gemsSpawner.StartRandomSpawn();
}

// The gem spawner is left stopped: the progress bar starts it again while the song plays.
void LevelContinuer::ContinueGameWithLoop(GameplayControllers& controllers) const {
    if (controllers._playableSong != nullptr) {
        controllers._playableSong->HandleContinueLevelWithLoop();
    }
    if (controllers._plantController != nullptr) {
        controllers._plantController->HandleContinueLevel();
    }
    controllers._notesController.HandleLevelContinue();
    controllers._hpController._hp.RestartHP();
}

}  // namespace gameplay
