#include "gameplay/judging/HitArea.h"

#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/SongNote.h"

namespace gameplay {

namespace {
// Room for every note of the three pools and a few gems, so contacts never allocate in play.
constexpr std::size_t kContactCapacity = 64;
}  // namespace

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
    const engine::Vector3 center = GetTransform().Position();
    const float height = _collider->size.y;
    _scoreCalculator.emplace(_minMaxScorePerHit, center,
                             center + engine::Vector3{0.0f, height * 0.5f, 0.0f});
}

void HitArea::ModifyCollider(const HitAreaInfo& newHitAreaInfo, engine::BoxCollider& collider) {
    engine::Transform& transform = GetTransform();
    const engine::Vector3 position = transform.Position();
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
    if (IsNoteInsideCollider(note) && _scoreCalculator) {
        const HitInfo hitInfo = _scoreCalculator->CalculateScoreOfHitPos(note);
        RemoveFirst(note.GetGameObject());
        OnNoteHit.Raise(hitInfo);
        return;
    }
    OnNoteFailedHit.Raise(note);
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
    _objectsInContact.clear();
}

void HitArea::OnTriggerEnter(engine::BoxCollider& other) {
    _objectsInContact.push_back(&other.GetGameObject());
}

void HitArea::OnTriggerExit(engine::BoxCollider& other) {
    engine::GameObject& object = other.GetGameObject();
    RemoveFirst(object);
    HandleTriggerExit(object);
}

void HitArea::OnDestroy() {
    _notesHitConnection.Release();
}

void HitArea::RemoveFirst(const engine::GameObject& object) {
    auto it = std::find(_objectsInContact.begin(), _objectsInContact.end(), &object);
    if (it != _objectsInContact.end()) {
        _objectsInContact.erase(it);
    }
}

}  // namespace gameplay
