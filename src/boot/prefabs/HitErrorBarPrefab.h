#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class GameObject;
}
namespace gameplay {
class HitArea;
}
namespace ui {
class HitErrorBarUI;
}

namespace boot::prefabs {

// The hit-error bar just under the band, on the band's marker so that it rides up with the band
// at each loop: a faint track as wide as the band's window, a line at its centre, twenty ticks
// (early in the water colour, late in the sun's) and a dot at their median. Hidden until the
// player's setting shows it.
ui::HitErrorBarUI& BuildHitErrorBar(engine::GameObject& marker, gameplay::HitArea& hitArea,
                                    const Theme& theme = {});

}  // namespace boot::prefabs
