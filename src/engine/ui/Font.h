#pragma once

#include <cstdint>

namespace engine {

// The two faces of the game's type: a rounded display face for titles, numbers, hit words and
// buttons (its digits all one width, so a counting score does not jitter), and the plain body
// face for everything else. A character the display face lacks comes from the body face.
enum class Font : std::uint8_t { Body, Display };

}  // namespace engine
