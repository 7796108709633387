#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RectTransform;
}

namespace ui {

// The gem counter's icon: a hop up for every gain and a dip for every loss, always starting
// from and returning to where the icon was laid out, so quick changes never walk it away.
class GemIcon : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(GemIcon)
    using Component::Component;

    void Awake() override;
    void OnDestroy() override;

    void DoEarnGemsAnim();
    void DoLooseGemsAnim();
    // Completes the running hop at once and puts the icon back.
    void StopCurrentAnim();
    void ResetIcon();

    float _jump = 2.0f;      // anchored-position units
    float _animTime = 0.5f;  // seconds
    engine::Vector2 _initialPos{};
    engine::RectTransform* _rect = nullptr;

private:
    // The rect and its place, taken when the icon wakes or, on a counter never shown yet, the
    // first time it is needed (before anything has moved it).
    engine::RectTransform* Rect();
    void Hop(float height);

    bool _bound = false;
};

}  // namespace ui
