#pragma once

#include <cstdint>

namespace songgen {

// PCG32: a small generator whose sequence is the same on every compiler and library, which the
// standard distributions do not promise. Every song is rendered from its own seed.
class Rng {
public:
    explicit Rng(std::uint64_t seed) { Seed(seed); }

    void Seed(std::uint64_t seed) {
        _state = 0;
        Next();
        _state += seed;
        Next();
    }

    std::uint32_t Next() {
        const std::uint64_t old = _state;
        _state = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform on [0, 1).
    double Unit() { return static_cast<double>(Next()) / 4294967296.0; }
    // Uniform on [-1, 1).
    float Bipolar() { return static_cast<float>(Unit() * 2.0 - 1.0); }
    // Uniform whole number on [0, count); 0 when count is not positive.
    int Below(int count) {
        return count <= 0 ? 0 : static_cast<int>(Unit() * static_cast<double>(count));
    }
    bool Chance(double probability) { return Unit() < probability; }

private:
    std::uint64_t _state = 0;
};

}  // namespace songgen
