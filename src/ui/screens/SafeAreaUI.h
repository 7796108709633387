#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/view/Screen.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace ui {

// Keeps its panel's anchors on the screen's safe area (clear of notches, rounded corners and
// system bars), and fits them again in the frame a new orientation or safe area is seen.
class SafeAreaUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SafeAreaUI)

    using Component::Component;

    void Awake() override;
    void Update() override;
    void ApplySafeArea();

    // The canvas the anchors are measured against; the panel's own canvas when unset.
    engine::Canvas* _UICanvas = nullptr;
    engine::RectTransform* _safeAreaPanel = nullptr;
    engine::Rect _currentSafeArea{};
    engine::ScreenOrientation _currentOrientation = engine::ScreenOrientation::Portrait;
};

// Enlarges its object on screens wider than 1440 pixels: at that width it has `_factor` of its
// size, and grows in step with the width beyond. Once, when made.
class AdaptativeSizeToResolution : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(AdaptativeSizeToResolution)

    using Component::Component;

    static constexpr int kReferenceWidth = 1440;

    void Awake() override;

    float _factor = 0.4f;
};

}  // namespace ui
