#pragma once

#include <vector>

#include "SongSpec.h"

namespace songgen {

// The eight demo songs, in menu order. Each has its own seed, so a song never changes when
// another one is edited.
[[nodiscard]] const std::vector<SongSpec>& SongBook();

}  // namespace songgen
