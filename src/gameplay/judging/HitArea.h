#pragma once

#include <array>
#include <cstddef>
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
    // The tap detector brackets each tap with these: in between, notes are judged where they
    // stood secondsBeforeFrame before the frame's time, wound back along their motion. Notes
    // that had already left the band by then are reported missed first, so the band's events
    // keep their order in time.
    void BeginTap(double secondsBeforeFrame);
    void EndTap();
    // The y the last judged note was taken at, world units.
    [[nodiscard]] float LastJudgedY() const { return _lastJudgedY; }
    // How late the last judged tap came after the note's centre met the centre line (negative:
    // early), from its distance and its speed; 0 for a note that was not moving.
    [[nodiscard]] double LastJudgedLateSeconds() const { return _lastJudgedLateSeconds; }
    // The time the last judged note took to cross half the band: the most a hit can be early
    // or late. 0 for a note that was not moving.
    [[nodiscard]] double LastJudgedWindowSeconds() const { return _lastJudgedWindowSeconds; }
    [[nodiscard]] bool IsNoteInsideCollider(const SongNote& note) const;
    void HandleTriggerExit(engine::GameObject& objectExit);
    // Forgets what is inside (loss and pause): a note still inside then fails when tapped.
    void HandleLevelFinished();

    // Misses of notes that left the band in this frame's motion and were not tapped.
    void LateUpdate() override;
    // Held misses go silently, as a switched-off trigger's contacts do.
    void OnDisable() override;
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
    // On: a tap judges a note where it was at the touch's own time. Off: where it is as the
    // frame runs, half a frame late on average.
    bool _judgeAtTapTime = true;

private:
    static constexpr std::size_t kContactCapacity = 64;

    void RemoveFirst(const engine::GameObject& object);
    // Whether the object's collider, wound back, met the band at the tap being judged.
    [[nodiscard]] bool WasInsideAtTap(const engine::GameObject& object) const;
    // Whether the object, wound back, was already beyond the band on its way out.
    [[nodiscard]] bool HadPassedAtTap(const engine::GameObject& object) const;
    [[nodiscard]] float YAtTap(const SongNote& note) const;
    bool TakeLeft(const engine::GameObject& object);
    // Reports, in the order they left, the misses of the notes gone by the tap being judged
    // (all of them when everything is due).
    void ReportLeft(bool everything);

    // Notes whose contact ended in this frame's physics, their miss held until the frame's taps
    // are judged: a touch dated before they left still hits them.
    std::array<engine::GameObject*, kContactCapacity> _leftThisFrame{};
    std::size_t _leftCount = 0;
    double _tapSecondsBeforeFrame = 0.0;
    float _lastJudgedY = 0.0f;
    double _lastJudgedLateSeconds = 0.0;
    double _lastJudgedWindowSeconds = 0.0;

    // A connection rather than a member subscription: the notes controller may be destroyed
    // first when the scene goes, and a connection outlives its event safely.
    engine::ScopedConnection _notesHitConnection;
};

}  // namespace gameplay
