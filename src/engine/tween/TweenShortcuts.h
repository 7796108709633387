#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class ScrollRect;
class Text;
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

Tween TweenAnchorMin(RectTransform& rect, Vector2 endAnchor, float durationSeconds);
Tween TweenAnchorMax(RectTransform& rect, Vector2 endAnchor, float durationSeconds);
Tween TweenAnchoredPosition(RectTransform& rect, Vector2 endPosition, float durationSeconds);
Tween TweenSizeDelta(RectTransform& rect, Vector2 endSize, float durationSeconds);
// Hops the anchored position to `endPosition`, `jumps` times, peaks `jumpPower` above the line.
Tween JumpAnchoredPosition(RectTransform& rect, Vector2 endPosition, float jumpPower, int jumps,
                           float durationSeconds);

Tween TweenFill(Image& image, float endFill, float durationSeconds);
// Alpha of an image, raw image or text colour (RGB untouched).
Tween TweenAlpha(Graphic& graphic, float endAlpha, float durationSeconds);
Tween TweenColor(Graphic& graphic, Color endColor, float durationSeconds);
Tween TweenAlpha(CanvasGroup& group, float endAlpha, float durationSeconds);
Tween TweenHorizontalNormalizedPosition(ScrollRect& scroll, float endPosition,
                                        float durationSeconds);
Tween TweenVerticalNormalizedPosition(ScrollRect& scroll, float endPosition, float durationSeconds);
// Types `endText` over the duration, starting from the text the widget shows at the start.
Tween TweenText(Text& text, std::string_view endText, float durationSeconds);

}  // namespace engine
