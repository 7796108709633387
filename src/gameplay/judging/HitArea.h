#pragma once

#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "gameplay/judging/ScoreCalculator.h"
#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/level/HitInfo.h"

namespace engine {
class BoxCollider;
class GameObject;
}  // namespace engine

namespace gameplay {

class NotesController;
class SongNote;

// The band in which a falling note has to be tapped: a box trigger that remembers what is inside
// it and the one place where a tap on a note is judged. Every judged note ends in exactly one of
// OnNoteHit, OnNoteFailedHit or OnNoteMissed; their handlers run in subscription order, which the
// level set-up fixes (hit words read the combo before the score controller raises it).
class HitArea : public engine::Component {
public:
    explicit HitArea(engine::GameObject& owner);

    // Level set-up: sizes the volume the first time only, wires the notes controller's relay
    // once, and builds a fresh scorer from the volume as it now stands.
    void Initialize(const HitAreaInfo& areaInfo, NotesController& notesController);
    void ModifyCollider(const HitAreaInfo& newHitAreaInfo, engine::BoxCollider& collider);
    // The band moved during a level: new place, same half height for scoring.
    void SetNewHitArea(const HitAreaInfo& newHitAreaInfo);
    // Where every note is aimed: the hit area's world position.
    [[nodiscard]] engine::Vector3 GetPerfectHitPos() const;
    void HandleHit(SongNote& note);
    [[nodiscard]] bool IsNoteInsideCollider(const SongNote& note) const;
    void HandleTriggerExit(engine::GameObject& objectExit);
    // Forgets what is inside (loss and pause): a note still inside then fails when tapped.
    void HandleLevelFinished();

    void OnTriggerEnter(engine::BoxCollider& other) override;
    void OnTriggerExit(engine::BoxCollider& other) override;
    void OnDestroy() override;

    engine::Event<const HitInfo&> OnNoteHit;
    engine::Event<SongNote&> OnNoteFailedHit;
    engine::Event<SongNote&> OnNoteMissed;

    engine::Vector2 _minMaxScorePerHit{0.1f, 1.0f};  // x: reward at the band's edge, y: on its line
    std::vector<engine::GameObject*> _objectsInContact;  // entry order, duplicates allowed
    NotesController* _notesController = nullptr;
    std::optional<ScoreCalculator> _scoreCalculator;
    engine::BoxCollider* _collider = nullptr;

private:
    void RemoveFirst(const engine::GameObject& object);

    // A connection rather than a member subscription: the notes controller may be destroyed
    // first when the scene goes, and a connection outlives its event safely.
    engine::ScopedConnection _notesHitConnection;
};

}  // namespace gameplay
