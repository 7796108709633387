#pragma once

#include <array>

#include "engine/core/Math.h"
#include "gameplay/level/HitAreaInfo.h"

namespace engine {
class Camera;
}

namespace gameplay {

// The world band under an on-screen rectangle, as the hit-area marker defines it. The gameplay
// scene uses it for the first band and the marker reuses it for every move, so both agree.
struct HitBandGeometry {
    // Corners [lower left, upper left, upper right, lower right]: first screen pixels, then world.
    std::array<engine::Vector3, 4> worldCorners{};
    float distanceBetweenCameraAndHitArea = 0.0f;
    HitAreaInfo info;
};

// anchorSpace: the pixels (y up) the anchors are fractions of: the whole screen, or the
// letterboxed frame the marker sits in; anchorMin/anchorMax: the rectangle as fractions of it;
// markerScreenPos: the marker's own position in pixels; hitAreaWorldPos: where the hit area now
// stands (its depth along the camera's view axis is the band's). The x size is twice the
// marker's world width; the z size is 1.
[[nodiscard]] HitBandGeometry GetHitAreaInfo(const engine::Camera& camera, engine::Rect anchorSpace,
                                             engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                             engine::Vector2 markerScreenPos,
                                             engine::Vector3 hitAreaWorldPos);

// The pixel position of a marker whose edges sit on its anchors and whose pivot is its middle.
[[nodiscard]] engine::Vector2 AnchoredRectCenter(engine::Rect anchorSpace,
                                                 engine::Vector2 anchorMin,
                                                 engine::Vector2 anchorMax);

}  // namespace gameplay
