#include "gameplay/notes/SongNote.h"

#include "engine/physics/Rigidbody.h"

namespace gameplay {

namespace {
// The spawner's return-to-pool handler and the notes controller's relay, with room for one more
// (a recycled tutorial note is relaunched inside its own hit event).
constexpr std::size_t kHandlersPerNoteEvent = 4;
}  // namespace

void SongNote::Awake() {
    _rb = GetComponent<engine::Rigidbody>();
    // Pooled notes are launched over and over while a level plays: make the handler lists now.
    OnNoteHit.Reserve(kHandlersPerNoteEvent);
    OnNoteMissed.Reserve(kHandlersPerNoteEvent);
}

void SongNote::Initialize(std::int32_t id, float velocity) {
    _id = id;
    if (_rb != nullptr) {
        _rb->velocity = engine::Vector3{0.0f, -velocity, 0.0f};
        _speedOnPause = _rb->velocity;
    } else {
        _speedOnPause = engine::Vector3{0.0f, -velocity, 0.0f};
    }
}

void SongNote::Hitted() {
    OnNoteHit.Raise(*this);
}

void SongNote::Missed() {
    OnNoteMissed.Raise(*this);
}

void SongNote::Pause() {
    if (_rb != nullptr) {
        _rb->velocity = engine::Vector3::Zero();
    }
}

void SongNote::UnPause() {
    if (_rb != nullptr) {
        _rb->velocity = _speedOnPause;
    }
}

}  // namespace gameplay
