/*
 * Converts between world space and pixels of the camera's target, and lists the camera with its
 * runtime while enabled. The conversions share PixelRect and the same half-extent formula, so for
 * a given depth they undo each other; change them together.
 */
#include "engine/view/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

namespace engine {

bool Camera::Draws(const GameObject& object) const {
    // The range check comes first because shifting a 32-bit mask by 32 or more, or by a negative
    // layer, is undefined.
    return object.layer >= 0 && object.layer < 32 &&
           (cullingMask >> static_cast<std::uint32_t>(object.layer) & 1u) != 0;
}

Rect Camera::PixelRect() const {
    const float width = targetTexture != nullptr
                            ? static_cast<float>(targetTexture->Width())
                            : static_cast<float>(GetRuntime().GetScreen().Width());
    const float height = targetTexture != nullptr
                             ? static_cast<float>(targetTexture->Height())
                             : static_cast<float>(GetRuntime().GetScreen().Height());
    // A viewport of no area would divide by zero in every conversion.
    return {viewport.x * width, viewport.y * height, std::max(viewport.width * width, 1e-3f),
            std::max(viewport.height * height, 1e-3f)};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect pixels = PixelRect();
    // Half the view's height at that depth: 60 degrees at depth 10 gives about 5.77.
    const float halfHeight = screen.z * std::tan(fieldOfView * 0.5f * kDegToRad);
    const float halfWidth = halfHeight * pixels.width / pixels.height;
    // Maps the viewport's left edge to -1 and its right edge to 1.
    const float ndcX = 2.0f * (screen.x - pixels.x) / pixels.width - 1.0f;
    const float ndcY = 2.0f * (screen.y - pixels.y) / pixels.height - 1.0f;
    Vector3 local{ndcX * halfWidth, ndcY * halfHeight, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = GetTransform();
    Vector3 local = t.Rotation().Inverse() * (world - t.Position());
    const float depth = local.z;
    // Avoids dividing by zero in the camera's own plane. Points behind the camera still get a
    // result, with negative depth, so callers must check z.
    if (std::fabs(depth) < 1e-12f) {
        return {0, 0, 0};
    }
    const Rect pixels = PixelRect();
    const float halfHeight = depth * std::tan(fieldOfView * 0.5f * kDegToRad);
    const float halfWidth = halfHeight * pixels.width / pixels.height;
    return {pixels.x + (local.x / halfWidth + 1.0f) * 0.5f * pixels.width,
            pixels.y + (local.y / halfHeight + 1.0f) * 0.5f * pixels.height, depth};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    // Two points on the same pixel at different depths give the direction; the ray starts on the
    // near plane, not at the camera.
    Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

void Camera::OnEnable() {
    GetRuntime()._cameras.push_back(this);
}
void Camera::OnDisable() {
    std::erase(GetRuntime()._cameras, this);
}

}  // namespace engine
