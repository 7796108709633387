/*
 * Passes a tapped object's hit on to the note or gem it carries. Awake connects to the detector on
 * the same object, so each tap it raises reaches ObjectTappedHandler until OnDestroy releases the
 * connection. IsANoteOverlap stands apart from that path and casts a ray of its own from the first
 * touch.
 */
#include "gameplay/judging/PlayerTapHandler.h"

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/view/Camera.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/judging/PlayerTapDetector.h"
#include "gameplay/notes/SongNote.h"

namespace gameplay {

namespace {
constexpr float kOverlapRayLength = 10.0f;
}

void PlayerTapHandler::Awake() {
    if (auto* detector = GetComponent<PlayerTapDetector>()) {
        _tapped = detector->OnObjectTappedByUser.Connect(
            [this](engine::GameObject& objectTapped) { ObjectTappedHandler(objectTapped); });
    }
}

void PlayerTapHandler::OnDestroy() {
    // The connected lambda captures this, so the connection must not outlive the handler.
    _tapped.Release();
}

void PlayerTapHandler::ObjectTappedHandler(engine::GameObject& objectTapped) {
    if (auto* note = objectTapped.GetComponent<SongNote>()) {
        note->Hitted();
    } else if (auto* gem = objectTapped.GetComponent<Gem>()) {
        gem->Hit();
    }
}

SongNote* PlayerTapHandler::IsANoteOverlap(engine::GameObject& frontNote) {
    engine::Input& input = GetRuntime().GetInput();
    engine::Camera* camera = GetRuntime().MainCamera();
    if (input.TouchCount() < 1 || camera == nullptr) {
        return nullptr;
    }
    const engine::Vector2 touch = input.GetTouch(0).position;
    const engine::Vector3 frontPos = frontNote.GetTransform().Position();
    const float depth = engine::Distance(frontPos, camera->GetTransform().Position());
    const engine::Vector3 origin = camera->ScreenToWorldPoint({touch.x, touch.y, depth});
    engine::RaycastHit hit;
    // The ray follows world +z rather than the view direction, and ends after kOverlapRayLength.
    if (!GetRuntime().GetPhysics().Raycast(engine::Ray{origin, engine::Vector3::Forward()}, hit,
                                           kOverlapRayLength)) {
        return nullptr;
    }
    auto* note = hit.collider->GetGameObject().GetComponent<SongNote>();
    // The comparison is strict, so a ray that meets frontNote itself gives null.
    if (note != nullptr && note->GetTransform().Position().y < frontPos.y) {
        return note;
    }
    return nullptr;
}

}  // namespace gameplay
