#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "gameplay/judging/HP.h"

namespace gameplay {

class HitArea;
class SongNote;

// Turns the hit area's failed hits and misses into lost health and raises OnDead once when
// health reaches 0. Made once per gameplay scene, already listening to the hit area.
class HPController {
public:
    HPController(std::int32_t maxHP, HitArea& hitArea);
    HPController(const HPController&) = delete;
    HPController& operator=(const HPController&) = delete;

    void Subscribe(HitArea& hitArea);
    void Desubscribe(HitArea& hitArea);
    void LooseHP(SongNote& note);
    void RestartHP();

    engine::Event<> OnDead;
    HP _hp;
};

}  // namespace gameplay
