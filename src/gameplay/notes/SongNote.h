#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Rigidbody;
}

namespace gameplay {

// A falling note: a body moving at the velocity it was launched with, an id that is at once its
// kind, its pool and its rail, the health it costs when missed or tapped outside the band, and
// its hit and missed events. The spawner launches, freezes and recycles it; the tap handler and
// the hit area tell it what happened.
class SongNote : public engine::Component {
public:
    using Component::Component;

    void Awake() override;

    // Launches the note straight down at velocity world units per second.
    void Initialize(std::int32_t id, float velocity);
    void Hitted();
    void Missed();
    // Freezes the body; the launch velocity stays in _speedOnPause, so pausing twice is harmless.
    void Pause();
    void UnPause();

    engine::Event<SongNote&> OnNoteHit;
    engine::Event<SongNote&> OnNoteMissed;

    engine::Rigidbody* _rb = nullptr;
    std::int32_t _id = -1;
    std::int32_t _damage = 100;
    engine::Vector3 _speedOnPause;
};

// The three kinds only tell the templates apart; they behave alike.
class SunNote final : public SongNote {
public:
    using SongNote::SongNote;
};
class WaterNote final : public SongNote {
public:
    using SongNote::SongNote;
};
class NurtureNote final : public SongNote {
public:
    using SongNote::SongNote;
};

}  // namespace gameplay
