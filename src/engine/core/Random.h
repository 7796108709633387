#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Seedable random numbers with the same sequence on every platform (the standard
// distributions are not portable, so the mapping to ranges is our own).
class Random {
public:
    explicit Random(std::uint32_t seed = 0x5EED5EEDu) : _engine(seed) {}

    void Seed(std::uint32_t seed) { _engine.seed(seed); }

    // Uniform on the closed range [min, max].
    float Range(float min, float max);
    // Uniform on the half-open range [min, max); min when the range is empty.
    std::int32_t Range(std::int32_t min, std::int32_t max);
    // Uniform on [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    // Standard normal deviate (mean 0, deviation 1).
    float Normal();

private:
    std::mt19937 _engine;
};

}  // namespace engine
