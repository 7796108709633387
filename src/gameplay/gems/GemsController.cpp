#include "gameplay/gems/GemsController.h"

#include <limits>

namespace gameplay {

namespace {
// The balance is a 32-bit count; sums are taken wider so a huge amount saturates instead of
// wrapping into a negative wallet.
std::int32_t SaturatedSum(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < lo ? lo : (value > hi ? hi : value));
}
}  // namespace

GemsController::GemsController(std::int32_t numGems) : _numGems(numGems) {}

void GemsController::AddGems(std::int32_t amount) {
    _numGems.Set(SaturatedSum(std::int64_t{_numGems.Value()} + amount));
}

void GemsController::SubstractGems(std::int32_t amount) {
    _numGems.Set(SaturatedSum(std::int64_t{_numGems.Value()} - amount));
}

bool GemsController::CanSubstract(std::int32_t amount) const {
    return std::int64_t{_numGems.Value()} - amount >= 0;
}

}  // namespace gameplay
