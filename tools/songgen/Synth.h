#pragma once

#include <cstddef>
#include <vector>

#include "Score.h"
#include "SongRecipe.h"

namespace songgen {

struct StereoBuffer {
    int sampleRate = 44100;
    std::vector<float> left;
    std::vector<float> right;
};

// Renders a score with the song's voices: every note is synthesised on its own and added into
// the mix (no voice allocation), then a shared reverb, the loop fold and the loudness stage.
// The tail that rings past the end is folded onto the start so the song loops without a click.
[[nodiscard]] StereoBuffer Render(const SongRecipe& recipe, const Score& score);

// Loudness of the first `length` frames in LUFS, without gating: each channel through the
// K-weighting filters (+4 dB shelf above about 1.7 kHz, high-pass at 38 Hz), mean squares summed.
[[nodiscard]] double KWeightedLoudness(const StereoBuffer& mix, std::size_t length);

}  // namespace songgen
