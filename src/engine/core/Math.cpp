/*
 * Implements the quaternion rotations and the number conversions that Math.h declares. Euler
 * builds a rotation from three AngleAxis turns, and EulerAngles takes it apart again in the same
 * order, so the two must change together. ShortestText gets its digits from std::to_chars and only
 * decides where the point, zeros and exponent go.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace engine {

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // A quaternion holds half the angle: 90 degrees about Up gives roughly (0, 0.707, 0, 0.707).
    // The axis may have any length but zero.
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
    // Rounding can push the sine just past 1, where asin would return NaN.
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ax = std::asin(sinX);
    float ay = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float az = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    // asin and atan2 also give negative angles; -30 degrees is reported as 330.
    auto wrap = [](float deg) { return deg < 0.0f ? deg + 360.0f : deg; };
    return {wrap(ax * kRadToDeg), wrap(ay * kRadToDeg), wrap(az * kRadToDeg)};
}

// The right-hand rotation acts first: (a * b) * v equals a * (b * v), up to rounding.
Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    // Short form of q * v * inverse(q), valid only for a unit quaternion. Turning Forward by 90
    // degrees about Up gives t = (1.414, 0, 0), and the sum comes to Right.
    Vector3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

std::int32_t RoundToInt(float value) {
    // Halves go to even under the default rounding mode, which nearbyint follows. The value must
    // fit in 32 bits.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::string_view ShortestText(float value, char* buffer, std::size_t size) {
    constexpr std::size_t kNeeded = 32;
    // A buffer that is too small yields an empty view before anything is written, so put needs no
    // bounds check.
    if (size < kNeeded) {
        return {};
    }
    std::size_t n = 0;
    const auto put = [&](std::string_view text) {
        for (char c : text) {
            buffer[n++] = c;
        }
    };
    if (std::isnan(value)) {
        put("NaN");
        return {buffer, n};
    }
    if (std::isinf(value)) {
        put(value < 0.0f ? "-Infinity" : "Infinity");
        return {buffer, n};
    }
    // The shortest round-trip digits, then laid out by their decimal exponent.
    char sci[kNeeded];
    const auto result = std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific);
    if (result.ec != std::errc{}) {
        return {};
    }
    const std::string_view text(sci, static_cast<std::size_t>(result.ptr - sci));  // -d.ddde+XX
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    char digits[16];
    int count = 0;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits[count++] = c;
        }
    }
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a '+' is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    const std::string_view all(digits, static_cast<std::size_t>(count));

    if (negative) {
        put("-");
    }
    // Plain decimals from 0.0001 up to a float's seven significant digits.
    constexpr int kMinPlainExponent = -4;
    constexpr int kFloatDigits = 7;
    // 1e7 has exponent 7, above 6, and becomes "1E+07"; 16777216 needs eight digits, which raises
    // the limit to 7, and stays plain.
    if (exponent < kMinPlainExponent || exponent > std::max(count, kFloatDigits) - 1) {
        put(all.substr(0, 1));
        if (count > 1) {
            put(".");
            put(all.substr(1));
        }
        put(exponent < 0 ? "E-" : "E+");
        const int magnitude = std::abs(exponent);
        // Two digits are enough, as a float's decimal exponent lies between -45 and 38.
        const char exponentDigits[2] = {static_cast<char>('0' + magnitude / 10),
                                        static_cast<char>('0' + magnitude % 10)};
        put({exponentDigits, 2});
    } else if (exponent < 0) {
        put("0.");
        // For 0.0015 the exponent is -3, so two zeros go between "0." and "15".
        for (int i = exponent + 1; i < 0; ++i) {
            put("0");
        }
        put(all);
    } else if (exponent + 1 >= count) {
        put(all);
        for (int i = count; i < exponent + 1; ++i) {
            put("0");
        }
    } else {
        // For 123.45 the digits are 12345 and the exponent 2, so three digits precede the point.
        put(all.substr(0, static_cast<std::size_t>(exponent + 1)));
        put(".");
        put(all.substr(static_cast<std::size_t>(exponent + 1)));
    }
    return {buffer, n};
}

std::string ShortestText(float value) {
    char buffer[32];
    return std::string(ShortestText(value, buffer, sizeof(buffer)));
}

}  // namespace engine
