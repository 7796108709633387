#include "engine/core/Math.h"

#include <charconv>

namespace engine {

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float half = deg * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied z first, then x, then y: q = qy * qx * qz.
    return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) *
           AngleAxis(zDeg, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler() for q = qy * qx * qz.
    float sinX = 2.0f * (w * x - y * z);
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ax = std::asin(sinX);
    float ay = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float az = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    auto wrap = [](float deg) { return deg < 0.0f ? deg + 360.0f : deg; };
    return {wrap(ax * kRadToDeg), wrap(ay * kRadToDeg), wrap(az * kRadToDeg)};
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

std::int32_t RoundToInt(float value) {
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::string_view ShortestText(float value, char* buffer, std::size_t size) {
    auto result = std::to_chars(buffer, buffer + size, value);
    if (result.ec != std::errc{}) {
        return {};
    }
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

std::string ShortestText(float value) {
    char buffer[32];
    return std::string(ShortestText(value, buffer, sizeof(buffer)));
}

}  // namespace engine
