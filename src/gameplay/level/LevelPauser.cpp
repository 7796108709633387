/*
 * Freezes and releases a running level. Song, plant and hit area get the same calls as at a loss,
 * and the notes get their own pause and unpause pair. Health is not touched in either direction,
 * unlike in LevelContinuer.
 */
#include "gameplay/level/LevelPauser.h"

#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/LevelPlant.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/PlayableSong.h"

namespace gameplay {

void LevelPauser::PauseGame(GameplayControllers& controllers) const {
    if (controllers._playableSong != nullptr) {
        controllers._playableSong->HandleLevelFinished();
    }
    if (controllers._plantController != nullptr) {
        controllers._plantController->HandleLevelFinished();
    }
    // Must not become HandleLevelFinished, the call for a loss, after which no note stays; paused
    // notes have to be there for HandleLevelUnpaused.
    controllers._notesController.HandleLevelPaused();
    controllers._hitArea.HandleLevelFinished();
    controllers._gemsSpawner.StopRandomSpawn();
}

// The gem spawner is left stopped: the progress bar starts it again while the song plays.
void LevelPauser::UnPauseGame(GameplayControllers& controllers) const {
    if (controllers._playableSong != nullptr) {
        controllers._playableSong->HandleContinueLevel();
    }
    if (controllers._plantController != nullptr) {
        controllers._plantController->HandleContinueLevel();
    }
    controllers._notesController.HandleLevelUnpaused();
}

}  // namespace gameplay
