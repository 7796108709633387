/*
 * Turns a mono input into a stereo reverb tail, one sample per call. Each side feeds the scaled
 * input to eight parallel combs, sums them and passes the sum through four all-passes in series.
 * Only the reverberated signal comes out, and the delay lines carry state between calls, so
 * samples must arrive in order.
 */
#include "Reverb.h"

namespace songgen {

namespace {
// Delay lengths tuned at 44.1 kHz; scaled for other rates.
constexpr std::array<int, 8> kCombTuning = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllPassTuning = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;
}  // namespace

Reverb::Reverb(int sampleRate, float roomSize, float damping)
    : _feedback(roomSize), _damping(damping) {
    const double scale = sampleRate / 44100.0;
    auto size = [scale](int tuning) {
        // The extra one keeps a line from being empty at very low rates. At 48000 Hz, 1116 becomes
        // 1214 + 1 = 1215 samples.
        return static_cast<std::size_t>(static_cast<double>(tuning) * scale) + 1;
    };
    for (std::size_t i = 0; i < 8; ++i) {
        _combsLeft[i].buffer.assign(size(kCombTuning[i]), 0.0f);
        _combsRight[i].buffer.assign(size(kCombTuning[i] + kStereoSpread), 0.0f);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        _allPassLeft[i].buffer.assign(size(kAllPassTuning[i]), 0.0f);
        _allPassRight[i].buffer.assign(size(kAllPassTuning[i] + kStereoSpread), 0.0f);
    }
}

float Reverb::RunSide(std::array<Comb, 8>& combs, std::array<AllPass, 4>& allPasses, float input) {
    float out = 0.0f;
    for (Comb& c : combs) {
        const float delayed = c.buffer[c.index];
        // One-pole low-pass inside the loop: higher damping makes high frequencies fade sooner.
        // Its gain for a constant signal is one, so the feedback must stay below 1 for the tail to
        // die away.
        c.store = delayed * (1.0f - _damping) + c.store * _damping;
        c.buffer[c.index] = input + c.store * _feedback;
        if (++c.index == c.buffer.size())
            c.index = 0;
        out += delayed;
    }
    for (AllPass& a : allPasses) {
        const float delayed = a.buffer[a.index];
        // Must run before out is replaced below, because the line stores this stage's input.
        a.buffer[a.index] = out + delayed * 0.5f;
        if (++a.index == a.buffer.size())
            a.index = 0;
        out = delayed - out;
    }
    return out;
}

void Reverb::Process(float input, float& outLeft, float& outRight) {
    // At the default 0.82 feedback, a constant input of 1 settles at 1 / 0.18 in each comb, about
    // 44.4 over eight, which this gain brings to about 0.67.
    const float in = input * kInputGain;
    outLeft = RunSide(_combsLeft, _allPassLeft, in);
    outRight = RunSide(_combsRight, _allPassRight, in);
}

}  // namespace songgen
