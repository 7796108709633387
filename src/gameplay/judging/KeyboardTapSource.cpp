/*
 * Turns key presses into touches for the tap detector on the same object. Each frame Update reads
 * the key events, maps each pressed key to a rail, finds that rail's point on the screen and
 * passes Tap a Began touch carrying the key's own time. Without a detector, or while RailPoint has
 * no point to give, a press does nothing.
 */
#include "gameplay/judging/KeyboardTapSource.h"

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/view/Camera.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/PlayerTapDetector.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"

namespace gameplay {

namespace {
constexpr std::int32_t kRails = 3;
}

std::int32_t KeyboardTapSource::RailOfKey(engine::Key key) {
    switch (key) {
        case engine::Key::D:
        case engine::Key::Left:
            return 0;
        case engine::Key::F:
        case engine::Key::Down:
            return 1;
        case engine::Key::J:
        case engine::Key::Right:
            return 2;
        default:
            return -1;
    }
}

// Rails out of range still get a key: below 0 gives D, above 2 gives J.
engine::Key KeyboardTapSource::KeyOfRail(std::int32_t rail) {
    return rail <= 0 ? engine::Key::D : rail == 1 ? engine::Key::F : engine::Key::J;
}

std::optional<engine::Vector2> KeyboardTapSource::RailPoint(std::int32_t rail) const {
    const NotesSpawner* spawner =
        _notesController != nullptr ? _notesController->GetNotesSpawner() : nullptr;
    const engine::Camera* camera = GetRuntime().MainCamera();
    if (spawner == nullptr || _hitArea == nullptr || camera == nullptr || rail < 0 ||
        rail >= kRails) {
        return std::nullopt;
    }
    const engine::Vector3 spawn = spawner->GetSpawnPosForRail(rail);
    const engine::Vector3 perfect = _hitArea->GetPerfectHitPos();
    // Only the height comes from the hit area; x and z are those of the rail's spawn position.
    const engine::Vector3 p = camera->WorldToScreenPoint({spawn.x, perfect.y, spawn.z});
    return engine::Vector2{p.x, p.y};
}

void KeyboardTapSource::Update() {
    auto* detector = GetComponent<PlayerTapDetector>();
    if (detector == nullptr) {
        return;
    }
    for (const engine::KeyEvent& e : GetRuntime().GetInput().KeyEvents()) {
        const std::int32_t rail = RailOfKey(e.key);
        // Releases and unmapped keys are dropped, so one press makes one tap.
        if (!e.down || rail < 0) {
            continue;
        }
        if (const std::optional<engine::Vector2> point = RailPoint(rail)) {
            detector->Tap(engine::Touch{kFingerBase + rail, *point, engine::TouchPhase::Began,
                                        e.timeSeconds});
        }
    }
}

}  // namespace gameplay
