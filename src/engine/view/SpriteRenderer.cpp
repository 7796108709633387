/*
 * Computes a sprite's corners in world space and lists it with the runtime while enabled.
 */
#include "engine/view/SpriteRenderer.h"

#include <algorithm>

#include "engine/loop/Runtime.h"

namespace engine {

// Goes lower left, upper left, upper right, lower right in local space for positive scale. Size 2
// by 1 at scale 3 gives half extents 3 and 1.5.
std::array<Vector3, 4> SpriteRenderer::WorldCorners() const {
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    const Quaternion rotation = t.Rotation();
    const Vector3 origin = t.Position();
    const float hx = size.x * 0.5f * scale.x;
    const float hy = size.y * 0.5f * scale.y;
    return {origin + rotation * Vector3{-hx, -hy, 0}, origin + rotation * Vector3{-hx, hy, 0},
            origin + rotation * Vector3{hx, hy, 0}, origin + rotation * Vector3{hx, -hy, 0}};
}

void SpriteRenderer::OnEnable() {
    GetRuntime()._sprites.push_back(this);
}
void SpriteRenderer::OnDisable() {
    std::erase(GetRuntime()._sprites, this);
}

}  // namespace engine
