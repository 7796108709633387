#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Prefab.h"
#include "gameplay/level/OnsetInfo.h"
#include "gameplay/notes/ObjectPooling.h"
#include "gameplay/notes/RailAvaiableInfo.h"
#include "gameplay/notes/SpeedAverageCalculator.h"

namespace engine {
class GameObject;
}

namespace gameplay {

class HitArea;
class NotesDetector;
class SongNote;
class SpawnRailController;
struct HitInfo;

// Answers every reported onset with a pooled note on a free rail, launched straight down at the
// speed that brings its centre to the perfect-hit height exactly when the onset sounds. Also
// freezes notes on pause, clears the playfield when a level is lost, runs the tutorial note and
// keeps the average note speed for the gems. Made once per scene by the notes controller.
class NotesSpawner {
public:
    // Fills one pool per template under spawnRef and fixes the spawn row from the main camera.
    NotesSpawner(engine::Vector3 perfectHitPos, const std::vector<engine::Prefab>& notesPrefabs,
                 engine::GameObject& spawnRef, std::int32_t tutorialNotePool,
                 float tutorialTimeToArrive);
    NotesSpawner(const NotesSpawner&) = delete;
    NotesSpawner& operator=(const NotesSpawner&) = delete;

    // Per level: listen to the detector, move the spawn zone to the spawn point, fresh average.
    void Initialize(NotesDetector& notesDetector, SpawnRailController& railController);
    // The detector's report: one note for the onset, if a rail and a copy are free.
    void OnNoteDetected(const OnsetInfo& noteDetected);
    [[nodiscard]] RailAvaiableInfo GetRailAvaiable();
    [[nodiscard]] engine::Vector3 GetSpawnPosForRail(std::int32_t railID) const;
    [[nodiscard]] float GetAverageSpeed() const;
    // Hides the note in its pool and tells the listeners; subscribed to each launched note.
    void ReturnToPool(SongNote& noteToDestroy);
    // World units per second that cover the height from spawnPoint to hitAreaPos in the time.
    float CalculateVelocityForNote(engine::Vector3 spawnPoint, engine::Vector3 hitAreaPos,
                                   float timeToArriveHitArea);

    void HandleLevelPaused();
    void HandleLevelUnpaused();
    void HandleLevelFinished(NotesDetector& notesDetector);
    void HandleLevelContinue(NotesDetector& notesDetector);
    void DesubscribeFromEvents(NotesDetector& notesDetector);

    void HandleHitAreaMoved(HitArea& hitArea);
    // The view changed (a resize): the spawn row, the rails and the spawn zone are fitted to
    // the main camera again, and notes in flight follow so each still meets the centre line
    // when its onset sounds.
    void FitToView(engine::GameObject& spawnRef);
    void StartTutorialSpawn(HitArea& hitArea);
    void HandleEndTutorial(HitArea& hitArea);
    void SpawnTutorialNote();
    void RecycleTutorialNote(SongNote& note);
    void OnTutorialNoteHit(const HitInfo& hit);

    engine::Event<SongNote&> OnNoteSpawned;
    engine::Event<SongNote&> OnNoteDestroyed;
    // The tutorial note was hit inside the band.
    engine::Event<> OnTutorialEnded;

    std::int32_t _instancesPerPool = 15;
    engine::Vector3 _spawnPoint;  // world start of the middle rail
    engine::Vector3 _perfectHitPos;
    float _railOffset = 0.0f;  // world distance between neighbouring rails
    std::vector<ObjectPooling> _notesPools;
    std::int32_t _tutorialNotePoolID = 0;
    float _tutorialTimeToArrive = 0.0f;
    SpawnRailController* _railController = nullptr;
    SpeedAverageCalculator _speedCalculator;

private:
    void SpawnRandomNote(const OnsetInfo& noteDetected);
    void SpawnNoteFromPool(std::int32_t rail, const OnsetInfo& noteDetected);
    [[nodiscard]] ObjectPooling* PoolFor(std::int32_t id);
    // A note of that rail's pool, shown at the rail's spawn point; nullptr when none is free.
    SongNote* TakeNoteAtSpawn(std::int32_t rail);
    void CalculateSpawnPointFromCamera(engine::GameObject& spawnRef);
    void CalculateRailOffsetFromCamera(engine::GameObject& spawnRef);
    // A falling note's vertical velocity, changed so that it reaches newY when it would have
    // reached oldY.
    static void Reaim(float& velocityY, float y, float oldY, float newY);
};

}  // namespace gameplay
