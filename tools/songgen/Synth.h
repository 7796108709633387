#pragma once

#include <vector>

#include "Score.h"
#include "SongSpec.h"

namespace songgen {

struct StereoBuffer {
    int sampleRate = 44100;
    std::vector<float> left;
    std::vector<float> right;
};

// Renders a score with the song's voices: every note is synthesised on its own and added into
// the mix (no voice allocation), then a shared reverb, the loop fold and the loudness stage.
// The tail that rings past the end is folded onto the start so the song loops without a click.
[[nodiscard]] StereoBuffer Render(const SongSpec& spec, const Score& score);

}  // namespace songgen
