#include "engine/view/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

namespace engine {

bool Camera::Draws(const GameObject& object) const {
    return object.layer >= 0 && object.layer < 32 &&
           (cullingMask >> static_cast<std::uint32_t>(object.layer) & 1u) != 0;
}

float Camera::PixelWidth() const {
    return targetTexture != nullptr ? static_cast<float>(targetTexture->Width())
                                    : static_cast<float>(GetRuntime().GetScreen().Width());
}

float Camera::PixelHeight() const {
    return targetTexture != nullptr ? static_cast<float>(targetTexture->Height())
                                    : static_cast<float>(GetRuntime().GetScreen().Height());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float halfHeight = screen.z * std::tan(fieldOfView * 0.5f * kDegToRad);
    const float halfWidth = halfHeight * Aspect();
    const float ndcX = 2.0f * screen.x / PixelWidth() - 1.0f;
    const float ndcY = 2.0f * screen.y / PixelHeight() - 1.0f;
    Vector3 local{ndcX * halfWidth, ndcY * halfHeight, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = GetTransform();
    Vector3 local = t.Rotation().Inverse() * (world - t.Position());
    const float depth = local.z;
    if (std::fabs(depth) < 1e-12f) {
        return {0, 0, 0};
    }
    const float halfHeight = depth * std::tan(fieldOfView * 0.5f * kDegToRad);
    const float halfWidth = halfHeight * Aspect();
    return {(local.x / halfWidth + 1.0f) * 0.5f * PixelWidth(),
            (local.y / halfHeight + 1.0f) * 0.5f * PixelHeight(), depth};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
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
