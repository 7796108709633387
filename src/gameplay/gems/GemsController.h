#pragma once

#include <cstdint>

#include "engine/core/Reactive.h"

namespace gameplay {

// The player's gem wallet: one reactive count shared by the menu, the level and the win screen.
// It takes any amount; spending below zero is prevented by callers asking CanSubstract first.
class GemsController {
public:
    explicit GemsController(std::int32_t numGems);

    void AddGems(std::int32_t amount);
    // Does not check the balance (see CanSubstract).
    void SubstractGems(std::int32_t amount);
    // Spending the whole balance is allowed.
    [[nodiscard]] bool CanSubstract(std::int32_t amount) const;

    engine::Reactive<std::int32_t> _numGems;
};

}  // namespace gameplay
