#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A value of an object that a track drives. Rotation is the local Euler angles in degrees; the
// colour channels and alpha are those of the object's SpriteRenderer.
enum class AnimatedProperty : std::uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    ColorR,
    ColorG,
    ColorB,
    Alpha,
};
inline constexpr std::size_t kAnimatedPropertyCount = 13;

// How a track goes from one key to the next. Smooth is a cubic Hermite curve whose tangents
// follow the neighbouring keys, flat at the first and last key and at every turning point, and
// limited so that it never overshoots the keys on either side.
enum class KeyInterpolation : std::uint8_t { Step, Linear, Smooth };

struct Keyframe {
    float time = 0.0f;  // normalised: 0 = clip start, 1 = clip end
    float value = 0.0f;
    KeyInterpolation interpolation = KeyInterpolation::Linear;  // towards the next key
};

// One animated value of one object below the animator: before the first key it holds the first
// value, after the last the last one.
struct AnimationTrack {
    std::string path;  // child names joined by '/'; empty = the animator's own object
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::vector<Keyframe> keys;  // by time; equal times make a jump

    [[nodiscard]] float Sample(float normalizedTime) const;
    // Drops keys that are not finite numbers and puts the rest in time order (stable).
    void SortKeys();
};

}  // namespace engine
