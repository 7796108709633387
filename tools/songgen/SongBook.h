#pragma once

#include <vector>

#include "SongRecipe.h"

namespace songgen {

// The eight demo songs, in menu order. Each has its own seed, so a song never changes when
// another one is edited.
[[nodiscard]] const std::vector<SongRecipe>& SongBook();

}  // namespace songgen
