#pragma once

#include "Score.h"
#include "SongSpec.h"

namespace songgen {

// Turns a song's spec into its events: drums and bass from the spec's patterns, chords voiced
// close to the previous chord, and a lead melody made of seeded phrases that the arrangement
// repeats. The same spec always gives the same score.
[[nodiscard]] Score Compose(const SongSpec& spec, int sampleRate);

}  // namespace songgen
