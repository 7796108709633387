#pragma once

#include <cstdint>

#include "engine/core/Reactive.h"

namespace gameplay {

// The player's health: a full value fixed at construction and a reactive current value that no
// operation takes below 0 or (through GainHP) above full.
class HP {
public:
    explicit HP(std::int32_t maxHP);

    void LooseHP(std::int32_t damage);
    void GainHP(std::int32_t extraHP);
    [[nodiscard]] bool IsHP0() const;
    void RestartHP();

    std::int32_t _maxHP;
    engine::Reactive<std::int32_t> _currentHP;
};

}  // namespace gameplay
