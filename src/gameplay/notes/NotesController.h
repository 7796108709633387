#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"
#include "gameplay/notes/NotesSpawner.h"

namespace gameplay {

class HitArea;
class NotesDetector;
class PlayableSong;
class SongNote;

// The notes machinery's face towards the level: owns the spawner, wires it to the onset detector
// and the spawn rails on this object at every level set-up, forwards the level's steps, and
// relays every tap on a note that is out to the hit area through OnNoteHit. Its object is also
// the spawn reference under which every note copy hangs.
class NotesController : public engine::Component {
public:
    using Component::Component;

    // Per level, after the song and the hit area are initialised; the window is in clip seconds.
    void Initialize(HitArea& hitArea, float timeToArriveHitArea, PlayableSong& song);
    void HandleNoteSpawned(SongNote& note);
    void HandleNoteDestroyed(SongNote& note);
    void HandleNoteHit(SongNote& note);

    void HandleLevelPaused();
    void HandleLevelUnpaused();
    void HandleLevelFinished();
    void HandleLevelContinue();
    void HandleDestroyLevel();

    void HandleStartTutorial(HitArea& hitArea);
    void HandleEndTutorial(HitArea& hitArea);
    void HandleHitAreaMoved(HitArea& hitArea);

    // Made at the first level set-up; nullptr before.
    [[nodiscard]] NotesSpawner* GetNotesSpawner() const { return _notesSpawner.get(); }

    engine::Event<SongNote&> OnNoteHit;

    std::int32_t tutorialNoteID = 2;
    std::int32_t tutorialTimeToArrive = 2;  // whole seconds
    // One template per note kind, in rail order.
    std::vector<engine::Prefab> _notesPrefabs;
    std::unique_ptr<NotesSpawner> _notesSpawner;
    NotesDetector* _notesDetector = nullptr;

private:
    void SubscribeToNoteEvents(SongNote& note);
    void DesubscribeFromNoteEvents(SongNote& note);
};

}  // namespace gameplay
