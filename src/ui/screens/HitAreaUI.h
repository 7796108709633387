#pragma once

#include <array>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "gameplay/level/HitAreaInfo.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace ui {

// The hit-area marker: a rect on the screen-overlay canvas, its edges on its anchors, that says
// where the judging band lies in the world (seen through the main camera at the hit area's
// depth), and that slides up `_moveAmount` of the screen at every loop of the song. Inside a
// letterboxed frame its anchors, and so the slide, are fractions of the frame: the part of the
// screen the world is drawn in.
class HitAreaUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(HitAreaUI)
    using Component::Component;

    void Awake() override;

    // The world band under the marker now, at the depth of the hit area.
    [[nodiscard]] gameplay::HitAreaInfo GetHitAreaInfo(const engine::Transform& hitAreaTransform);
    // Slides the marker up; OnHitAreaMoved carries the band once the slide is over.
    void MoveHitArea(const engine::Transform& hitAreaTransform);
    // Back to the anchors it was made with, at once and without an event.
    void ResetHitArea();
    // Whether a slide is under way: the band it ends at is not known before it ends.
    [[nodiscard]] bool Moving() const;

    engine::Event<const gameplay::HitAreaInfo&> OnHitAreaMoved;

    float _moveAmount = 0.1f;
    float _animTime = 0.5f;
    engine::RectTransform* _rectTransform = nullptr;
    engine::Vector2 _initialAnchorMin{};
    engine::Vector2 _initialAnchorMax{};
    std::array<engine::Vector3, 4> worldCorners{};
    float distanceBetweenCameraAndHitArea = 0.0f;

private:
    void MoveCompleted(const engine::Transform& hitAreaTransform);
    // The marker's own rect, and its first anchors, found the first time they are needed.
    engine::RectTransform* Rect();

    engine::Tween _moveMin;
    engine::Tween _moveMax;
};

}  // namespace ui
