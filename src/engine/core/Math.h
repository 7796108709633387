/*
 * Small value types for vectors, rotations, rectangles and colours, with the interpolation helpers
 * that work on them. Everything is passed and returned by value and nothing is shared, so the
 * order of calls doesn't matter. The compound operators are built on the plain ones, so a change
 * to the arithmetic belongs in the plain operator. Equality compares components exactly, with no
 * tolerance, so computed results that differ by rounding are unequal.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
// Multiply by this to turn degrees into radians; the standard trigonometric functions take
// radians, while the angles in this interface are degrees.
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Division by zero isn't checked; it follows floating-point rules and gives infinities or NaN.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr bool operator==(const Vector2&) const = default;
    [[nodiscard]] float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;

    [[nodiscard]] float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // A vector too short to have a reliable direction gives zero instead of a division by almost
    // nothing, so callers can't assume the result has length 1.
    [[nodiscard]] Vector3 Normalized() const {
        float len = Length();
        return len > 1e-12f ? *this / len : Vector3{};
    }
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}
constexpr float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of arguments sets the sign: Cross(Right, Up) is Forward, and Cross(Up, Right) is its
// negative.
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Multiplies component by component, so the result is a vector, unlike Dot: (1, 2, 3) and (2, 2,
// 2) give (2, 4, 6).
constexpr Vector3 Scale(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float Distance(Vector3 a, Vector3 b) {
    return (a - b).Length();
}
inline float Distance(Vector2 a, Vector2 b) {
    return (a - b).Length();
}

// Unit quaternion rotation. Euler angles are degrees applied z, then x, then y (the usual
// convention of game engines with y up).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // With the zeros above, this makes a default quaternion the identity and not an invalid
    // all-zero one.
    float w = 1.0f;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float deg, Vector3 axis);

    [[nodiscard]] Vector3 EulerAngles() const;
    // The conjugate equals the inverse only at unit length; no division corrects for other
    // lengths.
    [[nodiscard]] Quaternion Inverse() const { return {-x, -y, -z, w}; }
    [[nodiscard]] Quaternion operator*(const Quaternion& q) const;
    [[nodiscard]] Vector3 operator*(Vector3 v) const;
    // q and -q describe the same rotation but compare unequal here.
    constexpr bool operator==(const Quaternion&) const = default;
};

// A 2D rectangle from its lower-left corner (screen y grows upwards).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    [[nodiscard]] constexpr float xMax() const { return x + width; }
    [[nodiscard]] constexpr float yMax() const { return y + height; }
    [[nodiscard]] constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The left and lower edges are inside, the right and upper ones outside, so a point on the
    // border of two adjoining rectangles belongs to just one. A rectangle with zero or negative
    // width or height contains nothing.
    [[nodiscard]] constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Replaces the alpha and leaves r, g and b as they are, without premultiplying them.
    [[nodiscard]] constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

template <typename T>
constexpr T Clamp(T value, T lo, T hi) {
    // Needs lo <= hi. A NaN value fails both comparisons and comes back unchanged.
    return value < lo ? lo : (hi < value ? hi : value);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// t is held to 0..1, so the result doesn't run past either end: Lerp(10, 20, 1.5) is 20, where
// LerpUnclamped gives 25.
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Clamp01(t);
    return a + (b - a) * t;
}
constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Clamp01(t);
    return a + (b - a) * t;
}
constexpr Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
// Finds the t at which Lerp would give v. The ends may be in descending order: InverseLerp(10, 0,
// 2.5) is -7.5 / -10 = 0.75. Equal ends give 0, which avoids dividing by zero.
constexpr float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

// Whole number nearest to value; exact halves go to the even neighbour (2.5 → 2, 3.5 → 4).
std::int32_t RoundToInt(float value);

// Shortest decimal text that reads back as the same float: its fewest round-trip digits as a
// plain decimal from 0.0001 up to seven significant digits ("0.1", "3", "100000", "0.0001"),
// with an exponent only beyond ("1E+07", "1.5E-05"); "NaN", "Infinity", "-Infinity".
std::string ShortestText(float value);
// The same into a caller's buffer (at least 32 chars), for code that must not allocate.
std::string_view ShortestText(float value, char* buffer, std::size_t size);

}  // namespace engine
