#include "gameplay/judging/PlayerTapDetector.h"

#include <limits>

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/view/Camera.h"

namespace gameplay {

void PlayerTapDetector::Update() {
    DetectUserTapping();
}

void PlayerTapDetector::DetectUserTapping() {
    engine::Input& input = GetRuntime().GetInput();
    const int count = input.TouchCount();
    for (int i = 0; i < count; ++i) {
        Tap(input.GetTouch(i));
    }
}

void PlayerTapDetector::Tap(const engine::Touch& touch) {
    if (touch.phase == engine::TouchPhase::Began) {
        CastFrom(touch.position);
    }
}

void PlayerTapDetector::DetectUserClick() {
    engine::Input& input = GetRuntime().GetInput();
    if (input.GetMouseButtonDown(0)) {
        CastFrom(input.MousePosition());
    }
}

void PlayerTapDetector::CastFrom(engine::Vector2 screenPoint) {
    engine::Camera* camera = GetRuntime().MainCamera();
    if (camera == nullptr) {
        return;
    }
    engine::RaycastHit hit;
    if (GetRuntime().GetPhysics().Raycast(camera->ScreenPointToRay(screenPoint), hit,
                                          std::numeric_limits<float>::infinity())) {
        OnObjectTappedByUser.Raise(hit.collider->GetGameObject());
    }
}

}  // namespace gameplay
