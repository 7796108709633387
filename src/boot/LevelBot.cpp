/*
 * Turns falling notes and visible gems into touches queued on the runtime's input. The spawner's
 * events keep a list of planned notes, and BeforeFrame, called ahead of each tick, works out from
 * each note's present position and speed whether its tap is due. Fingers put down for one frame
 * are lifted at the start of the next call. The plans hold plain pointers to notes, so the
 * destroyed event has to remove a plan before its note goes.
 */
#include "boot/LevelBot.h"

#include <algorithm>
#include <cmath>

#include "boot/GameplaySceneBuilder.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/ObjectPooling.h"
#include "gameplay/notes/SongNote.h"

namespace boot {

LevelBot::LevelBot(engine::Runtime& runtime, GameplayScene& scene, Mode mode, float sigmaSeconds,
                   std::uint32_t seed)
    : _runtime(runtime), _scene(scene), _mode(mode), _sigmaSeconds(sigmaSeconds), _random(seed) {}

void LevelBot::Attach() {
    gameplay::NotesSpawner* spawner = _scene.notesController->GetNotesSpawner();
    // A second call changes nothing once connected. In None mode nothing is connected either, so a
    // bot attached in that mode needs another Attach after its mode is set.
    if (_spawned.Connected() || spawner == nullptr || _mode == Mode::None) {
        return;
    }
    _spawned = spawner->OnNoteSpawned.Connect(
        [this](gameplay::SongNote& note) { HandleNoteSpawned(note); });
    _destroyed = spawner->OnNoteDestroyed.Connect(
        [this](gameplay::SongNote& note) { HandleNoteDestroyed(note); });
    // Notes launched before it watched (the tutorial's first, set up with the level) count too.
    for (const gameplay::ObjectPooling& pool : spawner->_notesPools) {
        for (engine::GameObject* object : pool.Objects()) {
            if (auto* note = object->GetComponent<gameplay::SongNote>();
                note != nullptr && object->ActiveSelf()) {
                HandleNoteSpawned(*note);
            }
        }
    }
}

void LevelBot::HandleNoteSpawned(gameplay::SongNote& note) {
    // With 128 plans held, a further note is left out and gets no tap, even if room appears later.
    if (_plannedCount == kMaxPlanned || note._rb == nullptr) {
        return;
    }
    // Drawn once per note, so the planned moment does not jitter from frame to frame. With a sigma
    // of 0.04, a draw of -1.5 gives -0.06, a tap 60 ms early. The other modes store 0, and a later
    // switch to Human leaves those plans at 0.
    const double error =
        _mode == Mode::Human ? static_cast<double>(_random.Normal() * _sigmaSeconds) : 0.0;
    _planned[_plannedCount++] = {&note, error};
}

void LevelBot::HandleNoteDestroyed(gameplay::SongNote& note) {
    for (std::size_t i = 0; i < _plannedCount; ++i) {
        // A note already tapped has no plan left, and the search then ends without a change.
        if (_planned[i].note == &note) {
            Forget(i);
            return;
        }
    }
}

void LevelBot::Forget(std::size_t index) {
    // The last plan fills the gap: with four plans, Forget(1) moves plan 3 into slot 1 and leaves
    // three. Order is lost, and a loop that forgets index i must look at i again before moving on.
    _planned[index] = _planned[--_plannedCount];
}

void LevelBot::TapAt(engine::Vector3 worldPoint, double timeSeconds) {
    engine::Camera* camera = _runtime.MainCamera();
    // A tap that finds no camera or 16 fingers already down is dropped. Callers forget a note's
    // plan first, so that note is not tried again.
    if (camera == nullptr || _fingersDownCount == kMaxFingers) {
        return;
    }
    const engine::Vector3 screen = camera->WorldToScreenPoint(worldPoint);
    // Each tap takes a new id, so the Ended touch queued next frame matches its own Began.
    const std::int32_t finger = _nextFinger++;
    const engine::Vector2 position{screen.x, screen.y};
    _runtime.GetInput().QueueTouch({finger, position, engine::TouchPhase::Began, timeSeconds});
    _fingerIds[_fingersDownCount] = finger;
    _fingersDown[_fingersDownCount++] = position;
    ++_tapsQueued;
}

void LevelBot::TapExactly(double nowSeconds, double frameTime) {
    // From where each note is now and how it moves this frame, not from the plan made at its
    // spawn: a note sped up since then still gets its exact moment.
    const float centreY = _scene.hitArea->GetPerfectHitPos().y;
    for (std::size_t i = 0; i < _plannedCount;) {
        gameplay::SongNote& note = *_planned[i].note;
        if (!note.GetGameObject().ActiveInHierarchy() || note._rb == nullptr ||
            note._rb->velocity.y >= 0.0f) {
            ++i;
            continue;
        }
        const engine::Vector3 at = note.GetTransform().Position();
        const engine::Vector3 velocity = note._rb->velocity;
        // Time left is height over falling speed. At 10.0 s, a note 0.05 above the line with a
        // velocity of -5 meets it at 10.01, inside a frame that ends at 10.016. The test above
        // skips speeds of zero or more, which also keeps this division from a zero divisor.
        const double moment = nowSeconds + static_cast<double>(at.y - centreY) / -velocity.y;
        if (moment > frameTime) {
            ++i;
            continue;
        }
        Forget(i);
        // A note already below the line has a moment in the past, so it is tapped now, where it
        // stands.
        const double since = std::max(0.0, moment - nowSeconds);
        TapAt(at + velocity * static_cast<float>(since), nowSeconds + since);
    }
}

bool LevelBot::InSight(engine::GameObject& object) const {
    gameplay::NotesSpawner* spawner = _scene.notesController->GetNotesSpawner();
    if (spawner == nullptr) {
        return true;
    }
    const engine::Vector3 at = object.GetTransform().Position();
    for (const gameplay::ObjectPooling& pool : spawner->_notesPools) {
        for (engine::GameObject* note : pool.Objects()) {
            const engine::Vector3 p = note->GetTransform().Position();
            // Both distances must be small for a note to cover the object. At the same x, a note
            // 1.5 above covers it and one 2.5 above does not. Inactive pool objects do not count.
            if (note->ActiveSelf() && std::fabs(p.x - at.x) < kCoverWidth &&
                std::fabs(p.y - at.y) < kCoverHeight) {
                return false;
            }
        }
    }
    return true;
}

void LevelBot::BeforeFrame(float dtSeconds) {
    // The time the clock will show after the coming tick, so dtSeconds has to be the step the
    // caller then runs.
    const double frameTime = _runtime.GetTime().TimeSinceStartPrecise() + dtSeconds;
    engine::Input& input = _runtime.GetInput();
    // Comes before the mode check, so a bot switched to None still lifts the fingers it has down.
    for (std::size_t i = 0; i < _fingersDownCount; ++i) {
        input.QueueTouch({_fingerIds[i], _fingersDown[i], engine::TouchPhase::Ended, frameTime});
    }
    _fingersDownCount = 0;
    if (_mode == Mode::None) {
        return;
    }

    if (_mode == Mode::Exact) {
        TapExactly(frameTime - dtSeconds, frameTime);
    }
    // Tap in this frame when it is the frame nearest the planned moment (or the moment passed).
    // The moment comes from where the note is and how it moves now, so a paused (frozen) note
    // is left alone and one re-aimed at a moved band is met where it arrives.
    const double now = frameTime - dtSeconds;
    const float centreY = _scene.hitArea->GetPerfectHitPos().y;
    for (std::size_t i = 0; _mode != Mode::Exact && i < _plannedCount;) {
        // A copy, because Forget overwrites this slot while the note is still needed below.
        const PlannedTap tap = _planned[i];
        const float fall = tap.note->_rb != nullptr ? -tap.note->_rb->velocity.y : 0.0f;
        if (fall <= 0.0f) {
            ++i;
            continue;
        }
        const double moment =
            now + static_cast<double>(tap.note->GetTransform().Position().y - centreY) / fall +
            tap.errorSeconds;
        // Waits if the moment lies more than half a frame past this frame's end. With 0.02 s
        // frames and an end at 5.00, a moment of 5.008 is tapped now, while 5.012 waits for the
        // frame ending at 5.02.
        if (moment - frameTime > dtSeconds * 0.5) {
            ++i;
            continue;
        }
        Forget(i);
        if (tap.note->GetGameObject().ActiveInHierarchy() && tap.note->_rb != nullptr) {
            // The touch is dated at the frame's end, so it aims where the note will be by then at
            // its present velocity.
            TapAt(tap.note->GetTransform().Position() + tap.note->_rb->velocity * dtSeconds,
                  frameTime);
        }
    }

    if (_scene.gemsSpawner->_pool) {
        for (engine::GameObject* object : _scene.gemsSpawner->_pool->_Objects) {
            if (!object->ActiveInHierarchy()) {
                continue;
            }
            auto* gem = object->GetComponent<gameplay::Gem>();
            // The two times must differ by at least 0.3: 3.0 and 2.8 wait, 3.0 and 2.6 pass. Gems
            // have no plan, so one that stays active and in sight is tapped again next frame.
            if (gem == nullptr || gem->_timeToDestroy - gem->_time < kGemReactionSeconds ||
                gem->_rb == nullptr) {
                continue;
            }
            if (!InSight(*object)) {
                continue;  // a note covers it: a player would wait rather than tap the note
            }
            TapAt(object->GetTransform().Position() + gem->_rb->velocity * dtSeconds, frameTime);
        }
    }
}

}  // namespace boot
