#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;

// Keeps the viewport of the camera on its object at the same letterboxed frame that
// PortraitFrame gives the screens (the largest `widthOverHeight` frame of the safe area,
// centred), so the world keeps its shape at any window size and lines up with the screens
// drawn over it. Works only when the screen's size or safe area has changed.
class PortraitViewport : public Component {
public:
    ENGINE_COMPONENT_NAME(PortraitViewport)
    using Component::Component;

    void Awake() override;
    void Update() override;

    float widthOverHeight = 9.0f / 16.0f;

    // Fits the viewport to the screen now.
    void Fit();

private:
    int _width = -1;
    int _height = -1;
    Rect _safeArea{};
};

}  // namespace engine
