/*
 * Judges taps on falling notes and reports the notes that get away. Trigger entries fill a contact
 * list; a note that exits goes to a held list, because a tap handled later in the frame may be
 * dated before it left. BeginTap sets how far back to look, HandleHit, called through the notes
 * controller's OnNoteHit, scores or fails the note at its wound-back place, and EndTap clears the
 * offset. LateUpdate then reports the misses still held. Initialize has to come first: without a
 * scorer no tap counts as a hit.
 */
#include "gameplay/judging/HitArea.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/SongNote.h"

namespace gameplay {

HitArea::HitArea(engine::GameObject& owner) : Component(owner) {
    _objectsInContact.reserve(kContactCapacity);
}

void HitArea::Initialize(const HitAreaInfo& areaInfo, NotesController& notesController) {
    if (_collider == nullptr) {
        _collider = &GetGameObject().AddComponent<engine::BoxCollider>();
        ModifyCollider(areaInfo, *_collider);
    }
    if (_notesController == nullptr) {
        _notesController = &notesController;
        _notesHitConnection =
            _notesController->OnNoteHit.Connect([this](SongNote& note) { HandleHit(note); });
    }
    // Read after ModifyCollider, which may just have moved this object.
    const engine::Vector3 center = GetTransform().Position();
    const float height = _collider->size.y;
    // The second point is the band's upper edge: a band 2 high centred on y 3 gives y 4.
    _scoreCalculator.emplace(_minMaxScorePerHit, center,
                             center + engine::Vector3{0.0f, height * 0.5f, 0.0f});
}

void HitArea::ModifyCollider(const HitAreaInfo& newHitAreaInfo, engine::BoxCollider& collider) {
    engine::Transform& transform = GetTransform();
    const engine::Vector3 position = transform.Position();
    // Only the height is taken from the new centre. With the collider's own centre at zero, the
    // band's middle is the transform's position, which scoring and GetPerfectHitPos rely on.
    transform.SetPosition({position.x, newHitAreaInfo._center.y, position.z});
    collider.center = engine::Vector3::Zero();
    collider.size = newHitAreaInfo._size;
    collider.isTrigger = true;
}

void HitArea::SetNewHitArea(const HitAreaInfo& newHitAreaInfo) {
    if (_collider == nullptr) {
        return;  // not initialised yet: there is no band to move
    }
    ModifyCollider(newHitAreaInfo, *_collider);
    if (_scoreCalculator) {
        _scoreCalculator->UpdateCenter(GetTransform().Position());
    }
}

engine::Vector3 HitArea::GetPerfectHitPos() const {
    return GetTransform().Position();
}

void HitArea::HandleHit(SongNote& note) {
    ReportLeft(false);  // whatever had gone by the moment judged was missed before this tap
    engine::GameObject& object = note.GetGameObject();
    const bool listed = IsNoteInsideCollider(note);
    // Called even when the note is listed, so that a miss held for it is dropped once it is judged
    // here.
    const bool left = TakeLeft(object);
    const bool inside =
        (listed || left) && (_tapSecondsBeforeFrame == 0.0 || WasInsideAtTap(object));
    _lastJudgedY = YAtTap(note);
    _lastJudgedLateSeconds = 0.0;
    _lastJudgedWindowSeconds = 0.0;
    if (note._rb != nullptr && _scoreCalculator) {
        const float velocityY = note._rb->velocity.y;
        if (velocityY != 0.0f) {
            // Falling at 4 units per second with the line at y 3, a note judged at y 2 gives (2 -
            // 3) / -4 = 0.25 s late; at y 4 it gives -0.25, early.
            _lastJudgedLateSeconds =
                static_cast<double>(_lastJudgedY - _scoreCalculator->_center.y) / velocityY;
            _lastJudgedWindowSeconds =
                static_cast<double>(_scoreCalculator->_distanceToCenter) / std::fabs(velocityY);
        }
    }
    if (inside && _scoreCalculator) {
        const HitInfo hitInfo = _scoreCalculator->CalculateScoreOfHitPos(note, _lastJudgedY);
        if (listed) {
            // Taken off before the event, so a handler that asks IsNoteInsideCollider no longer
            // finds it.
            RemoveFirst(object);
        }
        OnNoteHit.Raise(hitInfo);
        return;
    }
    if (listed && !inside) {
        RemoveFirst(object);  // it came in after the touch: judged all the same, so it goes
    }
    OnNoteFailedHit.Raise(note);
}

void HitArea::BeginTap(double secondsBeforeFrame) {
    // A negative age is raised to 0, so notes are never wound forward. Zero also means judging
    // them where they stand.
    _tapSecondsBeforeFrame = _judgeAtTapTime ? std::max(0.0, secondsBeforeFrame) : 0.0;
    // Must follow the line above, as the offset decides which held notes had already passed.
    ReportLeft(false);
}

void HitArea::EndTap() {
    _tapSecondsBeforeFrame = 0.0;
}

bool HitArea::WasInsideAtTap(const engine::GameObject& object) const {
    const auto* box = object.GetComponent<engine::BoxCollider>();
    if (box == nullptr || _collider == nullptr) {
        // With no box to wind back, the contact lists have the last word.
        return true;
    }
    return engine::Physics::RewoundBounds(*box, _tapSecondsBeforeFrame)
        .Intersects(_collider->WorldBounds());
}

bool HitArea::HadPassedAtTap(const engine::GameObject& object) const {
    if (WasInsideAtTap(object)) {
        return false;
    }
    const auto* body = object.GetComponent<engine::Rigidbody>();
    const auto* box = object.GetComponent<engine::BoxCollider>();
    if (body == nullptr || box == nullptr) {
        return true;
    }
    // Positive while the note still approaches. With the band at y 3 and a velocity of -4, a note
    // wound back to y 5 gives (3 - 5) * -4 = 8, still coming; at y 1 it gives -8, gone past.
    const float towardsBand =
        (GetTransform().Position().y -
         engine::Physics::RewoundBounds(*box, _tapSecondsBeforeFrame).Center().y) *
        body->SteppedVelocity().y;
    return towardsBand <= 0.0f;
}

float HitArea::YAtTap(const SongNote& note) const {
    const float y = note.GetTransform().Position().y;
    if (_tapSecondsBeforeFrame == 0.0 || note._rb == nullptr) {
        return y;
    }
    // A note now at y 2 and falling at 4 units per second, tapped 0.125 s before the frame, is
    // judged at 2 + 0.5 = 2.5.
    return y - note._rb->SteppedVelocity().y * static_cast<float>(_tapSecondsBeforeFrame);
}

bool HitArea::TakeLeft(const engine::GameObject& object) {
    for (std::size_t i = 0; i < _leftCount; ++i) {
        if (_leftThisFrame[i] == &object) {
            // Closes the gap by shifting the later entries down, which keeps the order of leaving
            // that ReportLeft follows.
            std::copy(_leftThisFrame.begin() + static_cast<std::ptrdiff_t>(i + 1),
                      _leftThisFrame.begin() + static_cast<std::ptrdiff_t>(_leftCount),
                      _leftThisFrame.begin() + static_cast<std::ptrdiff_t>(i));
            --_leftCount;
            return true;
        }
    }
    return false;
}

void HitArea::ReportLeft(bool everything) {
    // One at a time from the front of what is still held: a miss may end the level, which
    // reports the rest from inside this loop.
    std::size_t i = 0;
    while (i < _leftCount) {
        engine::GameObject* object = _leftThisFrame[i];
        if (!everything && !HadPassedAtTap(*object)) {
            ++i;
            continue;
        }
        // Removed before its miss is raised, so a nested ReportLeft cannot report it again. The
        // next entry slides into place i, which is why i does not advance here.
        TakeLeft(*object);
        HandleTriggerExit(*object);
    }
}

void HitArea::LateUpdate() {
    // An offset left from a tap must not carry over into the next frame.
    _tapSecondsBeforeFrame = 0.0;
    ReportLeft(true);
}

void HitArea::OnDisable() {
    _leftCount = 0;
}

bool HitArea::IsNoteInsideCollider(const SongNote& note) const {
    const engine::GameObject* object = &note.GetGameObject();
    return std::find(_objectsInContact.begin(), _objectsInContact.end(), object) !=
           _objectsInContact.end();
}

void HitArea::HandleTriggerExit(engine::GameObject& objectExit) {
    auto* note = objectExit.GetComponent<SongNote>();
    if (note == nullptr) {
        return;
    }
    note->Missed();
    OnNoteMissed.Raise(*note);
}

void HitArea::HandleLevelFinished() {
    ReportLeft(true);  // they left before the level ended
    _objectsInContact.clear();
}

void HitArea::OnTriggerEnter(engine::BoxCollider& other) {
    _objectsInContact.push_back(&other.GetGameObject());
}

void HitArea::OnTriggerExit(engine::BoxCollider& other) {
    engine::GameObject& object = other.GetGameObject();
    RemoveFirst(object);
    // Only notes are held, and only while there is room; with the array full, a miss is reported
    // at once instead of being lost.
    if (_judgeAtTapTime && _leftCount < _leftThisFrame.size() &&
        object.GetComponent<SongNote>() != nullptr) {
        _leftThisFrame[_leftCount++] = &object;
        return;
    }
    HandleTriggerExit(object);
}

void HitArea::OnDestroy() {
    // The relay's lambda captures this, so it must not be called once the component is gone.
    _notesHitConnection.Release();
}

void HitArea::RemoveFirst(const engine::GameObject& object) {
    // One entry goes per call: an object listed twice still counts as inside until it is removed
    // again.
    auto it = std::find(_objectsInContact.begin(), _objectsInContact.end(), &object);
    if (it != _objectsInContact.end()) {
        _objectsInContact.erase(it);
    }
}

}  // namespace gameplay
