/*
 * Takes a level apart while keeping the controller bag for the next one. The song object is
 * destroyed and its pointer cleared first, then the remaining controllers let go of the level.
 */
#include "gameplay/level/LevelDestroyer.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/LevelPlant.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/PlayableSong.h"

namespace gameplay {

void LevelDestroyer::DestroyLevel(GameplayControllers& controllers) const {
    if (PlayableSong* song = controllers._playableSong) {
        song->GetRuntime().Destroy(song->GetGameObject());
        // The object goes at the end of the frame; nothing may reach it after this step.
        controllers.SetPlayableSong(nullptr);
    }
    controllers._notesController.HandleDestroyLevel();
    // The health controller outlives the level, so its health is refilled here; otherwise the next
    // level would begin with what this one left.
    controllers._hpController._hp.RestartHP();
    if (controllers._plantController != nullptr) {
        controllers._plantController->HandleLevelDestroy(controllers._hitArea);
    }
    // The hit area is passed in because it is what the score controller was given at set-up.
    controllers._scoreController.HandleLevelDestroy(controllers._hitArea);
}

}  // namespace gameplay
