/*
 * Brackets the tutorial by detaching health from the hit area at the start and attaching it again
 * at the end. The two calls belong together: without EndTutorial, health stays detached.
 */
#include "gameplay/level/LevelTutorialController.h"

#include "engine/core/Log.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/notes/NotesController.h"

namespace gameplay {

void LevelTutorialController::StartTutorial(GameplayControllers& controllers) const {
    controllers._hpController.Desubscribe(controllers._hitArea);
    controllers._notesController.HandleStartTutorial(controllers._hitArea);
    engine::Log::Info("Start tutorial");
}

// Reverses the order of StartTutorial, so the notes controller has left the tutorial before health
// listens to the hit area again.
void LevelTutorialController::EndTutorial(GameplayControllers& controllers) const {
    controllers._notesController.HandleEndTutorial(controllers._hitArea);
    controllers._hpController.Subscribe(controllers._hitArea);
    engine::Log::Info("End tutorial");
}

}  // namespace gameplay
