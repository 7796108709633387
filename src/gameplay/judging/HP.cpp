#include "gameplay/judging/HP.h"

#include <limits>

#include "engine/core/Math.h"

namespace gameplay {

HP::HP(std::int32_t maxHP) : _maxHP(maxHP), _currentHP(maxHP) {}

void HP::LooseHP(std::int32_t damage) {
    // Wide arithmetic: a huge damage must floor at 0, not wrap around to full health.
    const std::int64_t result = std::int64_t{_currentHP.Value()} - damage;
    _currentHP.Set(static_cast<std::int32_t>(
        engine::Clamp<std::int64_t>(result, 0, std::numeric_limits<std::int32_t>::max())));
}

void HP::GainHP(std::int32_t extraHP) {
    const std::int64_t result = std::int64_t{_currentHP.Value()} + extraHP;
    _currentHP.Set(static_cast<std::int32_t>(engine::Clamp<std::int64_t>(result, 0, _maxHP)));
}

bool HP::IsHP0() const {
    return _currentHP.Value() == 0;
}

void HP::RestartHP() {
    _currentHP.Set(_maxHP);
}

}  // namespace gameplay
