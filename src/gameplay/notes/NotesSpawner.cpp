/*
 * Launches pooled notes from the top of the camera's view and keeps their flight timed to the hit
 * line. One number ties it together: a rail's number is also the index of its pool and the _id by
 * which a note finds its way back. An onset report picks a rail, takes a copy from that pool, sets
 * its speed and announces it; a hit or a miss hides the copy and announces that too. Tutorial
 * notes share the launch but are taken back through the hit area's events. The constructor builds
 * the pools and the geometry, and Initialize must follow before onsets can produce notes.
 */
#include "gameplay/notes/NotesSpawner.h"

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/view/Camera.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/SongNote.h"
#include "gameplay/notes/SpawnRailController.h"

namespace gameplay {

namespace {
// The outer rails start at 20 % and 80 % of the visible width, the middle one at 50 %.
constexpr float kRailOffsetOfWidth = 0.3f;

// How far in front of the camera the notes' plane lies. Along the view axis, not straight to the
// spawn reference: that object is moved up to the spawn row at every level set-up, and a view
// fitted again later must find the same plane the first one did.
float DepthOf(const engine::Camera& camera, engine::Vector3 point) {
    const engine::Transform& t = camera.GetTransform();
    // Projects the offset onto the view axis. For a camera at (0, 0, -10) with forward (0, 0, 1),
    // the point (0, 5, 0) has depth 10, although it is about 11.2 away in a straight line.
    return engine::Dot(point - t.Position(), t.Forward());
}
}  // namespace

NotesSpawner::NotesSpawner(engine::Vector3 perfectHitPos,
                           const std::vector<engine::Prefab>& notesPrefabs,
                           engine::GameObject& spawnRef, std::int32_t tutorialNotePool,
                           float tutorialTimeToArrive) {
    _instancesPerPool = 15;
    _notesPools.clear();
    _notesPools.reserve(notesPrefabs.size());
    for (const engine::Prefab& prefab : notesPrefabs) {
        // The position in this list becomes the rail number, so the order of the templates
        // matters. The list is filled only here, which keeps the pointers handed out by PoolFor
        // valid.
        _notesPools.emplace_back(prefab, _instancesPerPool, spawnRef);
        _notesPools.back().Spawn();
    }
    _perfectHitPos = perfectHitPos;
    CalculateSpawnPointFromCamera(spawnRef);
    CalculateRailOffsetFromCamera(spawnRef);
    _tutorialTimeToArrive = tutorialTimeToArrive;
    _tutorialNotePoolID = tutorialNotePool;
    if (notesPrefabs.size() < static_cast<std::size_t>(SpawnRailController::kRailCount)) {
        engine::Log::WarningFormat(
            "NotesSpawner got %zu note templates; each of the %d rails needs one, so rails "
            "without a template get no notes. Add the templates to the notes controller.",
            notesPrefabs.size(), SpawnRailController::kRailCount);
    }
}

void NotesSpawner::CalculateSpawnPointFromCamera(engine::GameObject& spawnRef) {
    engine::Runtime& runtime = spawnRef.GetRuntime();
    const engine::Vector3 refPosition = spawnRef.GetTransform().Position();
    engine::Camera* camera = runtime.MainCamera();
    if (camera == nullptr) {
        engine::Log::Warning(
            "NotesSpawner found no main camera; notes start at the notes controller's object. "
            "Add a camera to the gameplay scene before the first level.");
        _spawnPoint = refPosition;
        return;
    }
    // The top middle of what the camera shows: its viewport, inside any letterbox bars.
    const engine::Rect view = camera->PixelRect();
    const float d = DepthOf(*camera, refPosition);
    const engine::Vector3 top =
        camera->ScreenToWorldPoint(engine::Vector3{view.Center().x, view.yMax(), d});
    // Only x and y come from the camera; z stays that of the reference object, so notes start in
    // its plane.
    _spawnPoint = engine::Vector3{top.x, top.y, refPosition.z};
}

void NotesSpawner::CalculateRailOffsetFromCamera(engine::GameObject& spawnRef) {
    engine::Runtime& runtime = spawnRef.GetRuntime();
    engine::Camera* camera = runtime.MainCamera();
    if (camera == nullptr) {
        // Without a camera there is no width to measure, and all rails start at the same x.
        _railOffset = 0.0f;
        return;
    }
    const engine::Rect view = camera->PixelRect();
    const float d = DepthOf(*camera, spawnRef.GetTransform().Position());
    const engine::Vector3 left =
        camera->ScreenToWorldPoint(engine::Vector3{view.x, view.yMax(), d});
    const engine::Vector3 right =
        camera->ScreenToWorldPoint(engine::Vector3{view.xMax(), view.yMax(), d});
    // A visible width of 10 gives an offset of 3. Rails at -3, 0 and 3 around the middle then lie
    // at 20, 50 and 80 % of the width.
    _railOffset = engine::Distance(right, left) * kRailOffsetOfWidth;
}

void NotesSpawner::FitToView(engine::GameObject& spawnRef) {
    // The old geometry is saved before the two calculations overwrite it, because the notes in
    // flight are moved by comparing old with new.
    const float oldRailX = _spawnPoint.x;
    const float oldOffset = _railOffset;
    const float oldSpan = _spawnPoint.y - _perfectHitPos.y;
    CalculateSpawnPointFromCamera(spawnRef);
    CalculateRailOffsetFromCamera(spawnRef);
    if (_railController != nullptr) {
        _railController->FitPositionToScreen(_spawnPoint);
    }
    const float newSpan = _spawnPoint.y - _perfectHitPos.y;
    // Say the line is at -4 and the spawn row rises from 6 to 8: the span grows from 10 to 12, a
    // stretch of 1.2. A note at 1 falling at 5 moves to 2 and falls at 6, still one second from
    // the line. If either span is not positive, heights and speeds stay as they are.
    const float stretch = oldSpan > 0.0f && newSpan > 0.0f ? newSpan / oldSpan : 1.0f;
    // Notes in flight keep their rail and their time to the centre line: each moves with its
    // rail, and its height above the line and its speed stretch alike.
    for (ObjectPooling& pool : _notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            auto* note = copy->ActiveSelf() ? copy->GetComponent<SongNote>() : nullptr;
            if (note == nullptr) {
                continue;
            }
            engine::Transform& t = note->GetTransform();
            const engine::Vector3 p = t.Position();
            const auto rail = static_cast<float>(note->_id - 1);
            // Takes off the x of the old rail and adds that of the new one, so a sideways distance
            // from the rail would be kept.
            const float x =
                p.x - (oldRailX + oldOffset * rail) + _spawnPoint.x + _railOffset * rail;
            const float y = _perfectHitPos.y + (p.y - _perfectHitPos.y) * stretch;
            t.SetPosition({x, y, p.z});
            if (note->_rb != nullptr) {
                note->_rb->velocity.y *= stretch;
            }
            // Scaled along with the live velocity, so that both speeds fit the new height.
            note->_speedOnPause.y *= stretch;
        }
    }
}

void NotesSpawner::Initialize(NotesDetector& notesDetector, SpawnRailController& railController) {
    // DesubscribeFromEvents takes this back when the level finishes; HandleLevelContinue then
    // subscribes again without a new Initialize, since the rail controller is kept.
    notesDetector.OnNoteDetected.Subscribe(this, &NotesSpawner::OnNoteDetected);
    _railController = &railController;
    railController.FitPositionToScreen(_spawnPoint);
    _speedCalculator = SpeedAverageCalculator{};
}

void NotesSpawner::OnNoteDetected(const OnsetInfo& noteDetected) {
    SpawnRandomNote(noteDetected);
}

void NotesSpawner::SpawnRandomNote(const OnsetInfo& noteDetected) {
    if (_railController == nullptr) {
        return;
    }
    const RailAvaiableInfo rail = _railController->GetRandomRailAvaiable();
    if (!rail._isAvaiable) {
        // The onset is dropped for good on this pass of the song: the detector flagged it before
        // raising the report and will not offer it again until its flags are cleared.
        return;
    }
    SpawnNoteFromPool(rail._rail, noteDetected);
}

SongNote* NotesSpawner::TakeNoteAtSpawn(std::int32_t rail) {
    ObjectPooling* pool = PoolFor(rail);
    engine::GameObject* copy = pool != nullptr ? pool->GetObject() : nullptr;
    if (copy == nullptr) {
        return nullptr;
    }
    auto* note = copy->GetComponent<SongNote>();
    if (note == nullptr) {
        // GetObject has already marked the copy as in use, so it must go back or the pool would
        // lose it.
        pool->ReturnObject(*copy);
        return nullptr;
    }
    copy->GetTransform().SetPosition(GetSpawnPosForRail(rail));
    return note;
}

void NotesSpawner::SpawnNoteFromPool(std::int32_t rail, const OnsetInfo& noteDetected) {
    SongNote* note = TakeNoteAtSpawn(rail);
    if (note == nullptr) {
        return;
    }
    const float v =
        CalculateVelocityForNote(_spawnPoint, _perfectHitPos, noteDetected._timeLeftToSound);
    // The rail passed here has to end up as the note's _id, because ReturnToPool looks up the pool
    // by it and FitToView works out the rail from it.
    note->Initialize(rail, v);
    // Before anyone else: a tapped or missed note is back in its pool before it is judged.
    note->OnNoteMissed.Subscribe(this, &NotesSpawner::ReturnToPool);
    note->OnNoteHit.Subscribe(this, &NotesSpawner::ReturnToPool);
    OnNoteSpawned.Raise(*note);
}

float NotesSpawner::CalculateVelocityForNote(engine::Vector3 spawnPoint, engine::Vector3 hitAreaPos,
                                             float timeToArriveHitArea) {
    // From 6 down to -4 in 2 seconds gives 5. The result is positive for a downward fall, and the
    // time must not be zero; the detector's reports keep at least one clip second of lead. Each
    // call also feeds the average, so do not call it just to look up a speed.
    const float v = (spawnPoint.y - hitAreaPos.y) / timeToArriveHitArea;
    _speedCalculator.Add(v);
    return v;
}

RailAvaiableInfo NotesSpawner::GetRailAvaiable() {
    if (_railController == nullptr) {
        // Rail -1 matches no pool: PoolFor answers nullptr for it.
        return RailAvaiableInfo(false, -1);
    }
    return _railController->GetRandomRailAvaiable();
}

engine::Vector3 NotesSpawner::GetSpawnPosForRail(std::int32_t railID) const {
    // Rail 1 is the middle one, so rails 0, 1 and 2 lie at -1, 0 and +1 offsets from the spawn
    // point.
    return engine::Vector3{_spawnPoint.x + _railOffset * static_cast<float>(railID - 1),
                           _spawnPoint.y, _spawnPoint.z};
}

float NotesSpawner::GetAverageSpeed() const {
    return _speedCalculator.GetAverage();
}

void NotesSpawner::ReturnToPool(SongNote& noteToDestroy) {
    // Both subscriptions go, whichever event fired, because the copy is reused and
    // SpawnNoteFromPool subscribes afresh at each launch.
    noteToDestroy.OnNoteMissed.Unsubscribe(this, &NotesSpawner::ReturnToPool);
    noteToDestroy.OnNoteHit.Unsubscribe(this, &NotesSpawner::ReturnToPool);
    if (ObjectPooling* pool = PoolFor(noteToDestroy._id)) {
        pool->ReturnObject(noteToDestroy.GetGameObject());
    }
    // Raised last, so listeners see the note already hidden. The reference stays usable because
    // pooled copies are hidden, not destroyed.
    OnNoteDestroyed.Raise(noteToDestroy);
}

ObjectPooling* NotesSpawner::PoolFor(std::int32_t id) {
    if (id < 0 || static_cast<std::size_t>(id) >= _notesPools.size()) {
        return nullptr;
    }
    return &_notesPools[static_cast<std::size_t>(id)];
}

void NotesSpawner::HandleLevelPaused() {
    for (ObjectPooling& pool : _notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            if (auto* note = copy->GetComponent<SongNote>()) {
                note->Pause();
            }
        }
    }
}

void NotesSpawner::HandleLevelUnpaused() {
    for (ObjectPooling& pool : _notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            // HandleLevelPaused also visits hidden copies, but only those in use are resumed here.
            // A note returned to its pool during the pause gets no UnPause.
            if (!copy->ActiveSelf()) {
                continue;
            }
            if (auto* note = copy->GetComponent<SongNote>()) {
                note->UnPause();
            }
        }
    }
}

void NotesSpawner::HandleLevelFinished(NotesDetector& notesDetector) {
    for (ObjectPooling& pool : _notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            if (!copy->ActiveSelf()) {
                continue;
            }
            if (auto* note = copy->GetComponent<SongNote>()) {
                // Hiding a copy changes only its flag, not the list being walked, so returning
                // notes inside this loop is fine. Listeners get one OnNoteDestroyed per note.
                ReturnToPool(*note);
            }
        }
    }
    if (_railController != nullptr) {
        _railController->ResetRails();
    }
    _speedCalculator.Reset();
    DesubscribeFromEvents(notesDetector);
}

void NotesSpawner::HandleLevelContinue(NotesDetector& notesDetector) {
    notesDetector.OnNoteDetected.Subscribe(this, &NotesSpawner::OnNoteDetected);
}

void NotesSpawner::DesubscribeFromEvents(NotesDetector& notesDetector) {
    notesDetector.OnNoteDetected.Unsubscribe(this, &NotesSpawner::OnNoteDetected);
}

void NotesSpawner::HandleHitAreaMoved(HitArea& hitArea) {
    const float oldY = _perfectHitPos.y;
    // Also used for the speed of notes launched from now on. The spawn row stays where it is.
    _perfectHitPos = hitArea.GetPerfectHitPos();
    // Notes already falling are aimed again at the new centre line, arriving when they would
    // have arrived at the old one: kept at their speed they would all pass under a band that
    // moved up by its own height, and one such note loses a level.
    for (ObjectPooling& pool : _notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            auto* note = copy->ActiveSelf() ? copy->GetComponent<SongNote>() : nullptr;
            if (note != nullptr && note->_rb != nullptr) {
                const float y = note->GetTransform().Position().y;
                Reaim(note->_rb->velocity.y, y, oldY, _perfectHitPos.y);
                Reaim(note->_speedOnPause.y, y, oldY, _perfectHitPos.y);
            }
        }
    }
}

void NotesSpawner::Reaim(float& velocityY, float y, float oldY, float newY) {
    // Written as a negated comparison so that zero and NaN are turned away too; past this point
    // the division below has a positive divisor.
    if (!(velocityY < 0.0f) || y <= oldY || y <= newY) {
        return;  // not falling, or already past its centre line
    }
    const float secondsLeft = (y - oldY) / -velocityY;
    // A note at 6 falling at 5 towards -4 has 2 seconds left. If the line moves to -2, it has 8
    // units to cover in that time and slows to 4.
    velocityY = -(y - newY) / secondsLeft;
}

void NotesSpawner::StartTutorialSpawn(HitArea& hitArea) {
    // Subscribed before the first note is launched, so its outcome cannot be missed.
    // HandleEndTutorial needs the same hit area to undo this.
    hitArea.OnNoteHit.Subscribe(this, &NotesSpawner::OnTutorialNoteHit);
    hitArea.OnNoteFailedHit.Subscribe(this, &NotesSpawner::RecycleTutorialNote);
    hitArea.OnNoteMissed.Subscribe(this, &NotesSpawner::RecycleTutorialNote);
    SpawnTutorialNote();
}

void NotesSpawner::HandleEndTutorial(HitArea& hitArea) {
    hitArea.OnNoteHit.Unsubscribe(this, &NotesSpawner::OnTutorialNoteHit);
    hitArea.OnNoteFailedHit.Unsubscribe(this, &NotesSpawner::RecycleTutorialNote);
    hitArea.OnNoteMissed.Unsubscribe(this, &NotesSpawner::RecycleTutorialNote);
}

void NotesSpawner::SpawnTutorialNote() {
    SongNote* note = TakeNoteAtSpawn(_tutorialNotePoolID);
    if (note == nullptr) {
        return;
    }
    // ReturnToPool is not subscribed here, unlike for song notes: the hit area's events already
    // bring this note back, and with both OnNoteDestroyed would be raised twice.
    note->Initialize(_tutorialNotePoolID,
                     CalculateVelocityForNote(_spawnPoint, _perfectHitPos, _tutorialTimeToArrive));
    OnNoteSpawned.Raise(*note);
}

void NotesSpawner::RecycleTutorialNote(SongNote& note) {
    if (ObjectPooling* pool = PoolFor(note._id)) {
        pool->ReturnObject(note.GetGameObject());
    }
    // A failed or missed try is followed at once by another note, so the tutorial goes on until a
    // note is hit.
    SpawnTutorialNote();
    OnNoteDestroyed.Raise(note);
}

void NotesSpawner::OnTutorialNoteHit(const HitInfo& hit) {
    if (hit.note == nullptr) {
        return;
    }
    if (ObjectPooling* pool = PoolFor(hit.note->_id)) {
        pool->ReturnObject(hit.note->GetGameObject());
    }
    // No new note follows a hit. The old one is hidden first, so whoever reacts to the end of the
    // tutorial finds it off the playfield.
    OnTutorialEnded.Raise();
    OnNoteDestroyed.Raise(*hit.note);
}

}  // namespace gameplay
