#include "engine/core/Random.h"

#include <cmath>

namespace engine {

float Random::Range(float min, float max) {
    // 24 random bits over 2^24 - 1 steps reaches both ends exactly.
    constexpr std::uint32_t kSteps = (1u << 24) - 1u;
    std::uint32_t bits = _engine() >> 8;
    float t = static_cast<float>(bits) / static_cast<float>(kSteps);
    return min + (max - min) * t;
}

std::int32_t Random::Range(std::int32_t min, std::int32_t max) {
    if (max <= min) {
        return min;
    }
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t draw = 0;
    do {
        draw = _engine();
    } while (draw >= limit);
    return static_cast<std::int32_t>(min + static_cast<std::int64_t>(draw % span));
}

float Random::Normal() {
    // Box–Muller; u1 kept away from 0 so the log stays finite.
    float u1 = Range(1e-7f, 1.0f);
    float u2 = Range(0.0f, 1.0f);
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(2.0f * 3.14159265358979f * u2);
}

}  // namespace engine
