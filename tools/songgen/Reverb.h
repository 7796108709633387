#pragma once

#include <array>
#include <vector>

namespace songgen {

// A small Schroeder-Moorer room (the Freeverb layout): eight damped combs and four all-passes
// per side, the right side's delays offset so the tail is wide.
class Reverb {
public:
    explicit Reverb(int sampleRate, float roomSize = 0.82f, float damping = 0.3f);

    void Process(float input, float& outLeft, float& outRight);

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0.0f;
    };
    struct AllPass {
        std::vector<float> buffer;
        std::size_t index = 0;
    };

    float RunSide(std::array<Comb, 8>& combs, std::array<AllPass, 4>& allPasses, float input);

    float _feedback;
    float _damping;
    std::array<Comb, 8> _combsLeft;
    std::array<Comb, 8> _combsRight;
    std::array<AllPass, 4> _allPassLeft;
    std::array<AllPass, 4> _allPassRight;
};

}  // namespace songgen
