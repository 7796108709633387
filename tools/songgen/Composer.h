#pragma once

#include "Score.h"
#include "SongRecipe.h"

namespace songgen {

// Turns a song's recipe into its events: drums and bass from the recipe's patterns, chords voiced
// close to the previous chord, and a lead melody made of seeded phrases that the arrangement
// repeats. The same recipe always gives the same score.
[[nodiscard]] Score Compose(const SongRecipe& recipe, int sampleRate);

}  // namespace songgen
