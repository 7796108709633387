#pragma once

#include "engine/core/Math.h"

namespace gameplay {

// Where the hit band is and how big its trigger volume is, in world units.
// Only _center.y places the band; x and z are carried for whoever made it.
struct HitAreaInfo {
    engine::Vector3 _center;
    engine::Vector3 _size;

    HitAreaInfo() = default;
    HitAreaInfo(engine::Vector3 center, engine::Vector3 size) : _center(center), _size(size) {}
};

}  // namespace gameplay
