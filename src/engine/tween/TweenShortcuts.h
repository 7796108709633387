#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

// Ready-made tweens of engine objects, made on the object's own Runtime. Each one's target is the
// object passed in (so TweenManager::Kill(&thing) stops it), and destroying the object's
// GameObject kills it. End values are absolute unless SetRelative is called.

[[nodiscard]] Sequence NewSequence(Transform& anyTransformOfTheRuntime);

Tween TweenScale(Transform& transform, float endScale, float durationSeconds);
Tween TweenScale(Transform& transform, Vector3 endScale, float durationSeconds);
// World position.
Tween TweenPosition(Transform& transform, Vector3 endPosition, float durationSeconds);
Tween TweenPositionY(Transform& transform, float endWorldY, float durationSeconds);
Tween TweenLocalPosition(Transform& transform, Vector3 endPosition, float durationSeconds);
// Local position pushed by `punch` and sprung back to where it was.
Tween PunchPosition(Transform& transform, Vector3 punch, float durationSeconds, int vibrato = 10,
                    float elasticity = 1.0f);
// Local rotation swung by `punchDegrees` (Euler) and back to where it was.
Tween PunchRotation(Transform& transform, Vector3 punchDegrees, float durationSeconds,
                    int vibrato = 10, float elasticity = 1.0f);
Tween PunchScale(Transform& transform, Vector3 punch, float durationSeconds, int vibrato = 10,
                 float elasticity = 1.0f);

}  // namespace engine
