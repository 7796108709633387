#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"

namespace ui {

class SongStar;

// A song entry's stars. A star's place among its siblings says which one it is, whatever
// order the lookup found them in.
class StarLayout : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(StarLayout)
    using Component::Component;

    // Collects every SongStar on this object or below it.
    void Initialize();
    void ShowStars(std::int32_t starsCompleted);
    // Every earned star lights again with its soft effect: the song just played.
    void UpdateStarsWithVFX(std::int32_t starsCompleted);

    std::vector<SongStar*> _stars;
};

}  // namespace ui
