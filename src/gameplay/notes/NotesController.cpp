/*
 * Connects a level's steps to the notes machinery that sits on one object. The first successful
 * Initialize finds the detector and builds the spawner; both are kept, and later levels only set
 * them up again. While a level runs, the detector reports an onset, the spawner launches a note
 * for it, and a tap on that note comes back out through OnNoteHit. HandleDestroyLevel takes back
 * the song and spawner subscriptions made by Initialize, so it belongs between two set-ups.
 */
#include "gameplay/notes/NotesController.h"

#include "engine/core/Log.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "gameplay/notes/SpawnRailController.h"

namespace gameplay {

void NotesController::Initialize(HitArea& hitArea, float timeToArriveHitArea, PlayableSong& song) {
    // The detector pointer doubles as the mark that the one-time part has run. The spawner is
    // built in the same block, so below it _notesSpawner is never null. hitArea is read only here;
    // later moves reach the spawner through HandleHitAreaMoved.
    if (_notesDetector == nullptr) {
        _notesDetector = GetComponent<NotesDetector>();
        if (_notesDetector == nullptr) {
            engine::Log::Warning(
                "NotesController needs a NotesDetector on its object; no notes will fall. Add one "
                "in the gameplay scene.");
            return;
        }
        _notesSpawner = std::make_unique<NotesSpawner>(hitArea.GetPerfectHitPos(), _notesPrefabs,
                                                       GetGameObject(), tutorialNoteID,
                                                       static_cast<float>(tutorialTimeToArrive));
    }
    _notesDetector->Initialize(timeToArriveHitArea, song);
    if (auto* rails = GetComponent<SpawnRailController>()) {
        _notesSpawner->Initialize(*_notesDetector, *rails);
    } else {
        engine::Log::Warning(
            "NotesController needs a SpawnRailController on its object; no notes will fall. Add "
            "one in the gameplay scene.");
    }
    _notesSpawner->OnNoteSpawned.Subscribe(this, &NotesController::HandleNoteSpawned);
    _notesSpawner->OnNoteDestroyed.Subscribe(this, &NotesController::HandleNoteDestroyed);
}

void NotesController::HandleNoteSpawned(SongNote& note) {
    SubscribeToNoteEvents(note);
}

void NotesController::HandleNoteDestroyed(SongNote& note) {
    DesubscribeFromNoteEvents(note);
}

void NotesController::SubscribeToNoteEvents(SongNote& note) {
    note.OnNoteHit.Subscribe(this, &NotesController::HandleNoteHit);
}

void NotesController::DesubscribeFromNoteEvents(SongNote& note) {
    // For a tapped note this runs inside the raise of that same OnNoteHit: the spawner's
    // ReturnToPool handles the tap and raises OnNoteDestroyed. The event therefore has to cope
    // with its handler list changing during a raise.
    note.OnNoteHit.Unsubscribe(this, &NotesController::HandleNoteHit);
}

void NotesController::HandleNoteHit(SongNote& note) {
    OnNoteHit.Raise(note);
}

void NotesController::HandleLevelPaused() {
    if (_notesSpawner) {
        _notesSpawner->HandleLevelPaused();
    }
}

void NotesController::HandleLevelUnpaused() {
    if (_notesSpawner) {
        _notesSpawner->HandleLevelUnpaused();
    }
}

void NotesController::HandleLevelFinished() {
    if (_notesSpawner && _notesDetector != nullptr) {
        // The spawner clears the playfield and stops listening, then the detector forgets what it
        // reported. After HandleLevelContinue, onsets still ahead can thus be reported again and
        // get new notes.
        _notesSpawner->HandleLevelFinished(*_notesDetector);
        _notesDetector->HandleLevelFinished();
    }
}

void NotesController::HandleLevelContinue() {
    if (_notesSpawner && _notesDetector != nullptr) {
        _notesSpawner->HandleLevelContinue(*_notesDetector);
    }
}

void NotesController::HandleDestroyLevel() {
    if (_notesDetector != nullptr) {
        _notesDetector->HandleLevelDestroy();
    }
    if (_notesSpawner) {
        _notesSpawner->OnNoteSpawned.Unsubscribe(this, &NotesController::HandleNoteSpawned);
        _notesSpawner->OnNoteDestroyed.Unsubscribe(this, &NotesController::HandleNoteDestroyed);
    }
}

void NotesController::HandleStartTutorial(HitArea& hitArea) {
    if (_notesSpawner) {
        _notesSpawner->StartTutorialSpawn(hitArea);
    }
}

void NotesController::HandleEndTutorial(HitArea& hitArea) {
    if (_notesSpawner) {
        _notesSpawner->HandleEndTutorial(hitArea);
    }
}

void NotesController::HandleHitAreaMoved(HitArea& hitArea) {
    if (_notesSpawner) {
        _notesSpawner->HandleHitAreaMoved(hitArea);
    }
}

}  // namespace gameplay
