#include "gameplay/judging/PlayerTapDetector.h"

#include <algorithm>
#include <limits>

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/view/Camera.h"
#include "gameplay/judging/HitArea.h"

namespace gameplay {

void PlayerTapDetector::Update() {
    DetectUserTapping();
}

void PlayerTapDetector::DetectUserTapping() {
    engine::Input& input = GetRuntime().GetInput();
    const int count = input.TouchCount();
    if (_hitArea == nullptr || !_hitArea->_judgeAtTapTime) {
        for (int i = 0; i < count; ++i) {
            Tap(input.GetTouch(i));
        }
        return;
    }
    // Judged at their own times, taps go in the order the fingers landed (a stable insertion
    // sort of a handful); any beyond the buffer follow in touch order.
    std::size_t ordered = 0;
    int rest = count;
    for (int i = 0; i < count; ++i) {
        const engine::Touch& touch = input.GetTouch(i);
        if (touch.phase != engine::TouchPhase::Began) {
            continue;
        }
        if (ordered == _order.size()) {
            rest = i;
            break;
        }
        std::size_t at = ordered++;
        while (at > 0 && input.GetTouch(_order[at - 1]).timeSeconds > touch.timeSeconds) {
            _order[at] = _order[at - 1];
            --at;
        }
        _order[at] = static_cast<std::uint16_t>(i);
    }
    for (std::size_t k = 0; k < ordered; ++k) {
        Tap(input.GetTouch(_order[k]));
    }
    for (int i = rest; i < count; ++i) {
        Tap(input.GetTouch(i));
    }
}

void PlayerTapDetector::Tap(const engine::Touch& touch) {
    if (touch.phase != engine::TouchPhase::Began) {
        return;
    }
    // A finger on a control (resume, pause, a dialog's button) presses the control, not the
    // note that happens to fall behind it.
    if (const engine::Selectable* control = GetRuntime().UI().SelectableAt(touch.position);
        control != nullptr && control->IsInteractable()) {
        return;
    }
    if (_hitArea == nullptr || !_hitArea->_judgeAtTapTime) {
        CastFrom(touch.position);
        return;
    }
    // A touch dated after the frame counts at the frame; one dated before the frame's motion
    // began, at its start: the notes' straight path is known over this frame only.
    const engine::Time& time = GetRuntime().GetTime();
    const double before = std::clamp(time.TimeSinceStartPrecise() - touch.timeSeconds, 0.0,
                                     static_cast<double>(time.DeltaTime()));
    _hitArea->BeginTap(before);
    CastFrom(touch.position, before);
    _hitArea->EndTap();
}

void PlayerTapDetector::DetectUserClick() {
    engine::Input& input = GetRuntime().GetInput();
    if (input.GetMouseButtonDown(0)) {
        CastFrom(input.MousePosition());
    }
}

void PlayerTapDetector::CastFrom(engine::Vector2 screenPoint, double secondsBeforeFrame) {
    engine::Camera* camera = GetRuntime().MainCamera();
    if (camera == nullptr) {
        return;
    }
    engine::RaycastHit hit;
    if (GetRuntime().GetPhysics().Raycast(camera->ScreenPointToRay(screenPoint), hit,
                                          std::numeric_limits<float>::infinity(),
                                          secondsBeforeFrame)) {
        OnObjectTappedByUser.Raise(hit.collider->GetGameObject());
    }
}

}  // namespace gameplay
