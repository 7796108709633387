#include "engine/view/PortraitViewport.h"

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/view/Camera.h"

namespace engine {

void PortraitViewport::Awake() {
    Fit();
}

void PortraitViewport::Update() {
    const Screen& screen = GetRuntime().GetScreen();
    if (screen.Width() != _width || screen.Height() != _height || screen.SafeArea() != _safeArea) {
        Fit();
    }
}

void PortraitViewport::Fit() {
    const Screen& screen = GetRuntime().GetScreen();
    _width = screen.Width();
    _height = screen.Height();
    _safeArea = screen.SafeArea();
    auto* camera = GetComponent<Camera>();
    if (camera == nullptr) {
        return;
    }
    const auto w = static_cast<float>(std::max(_width, 1));
    const auto h = static_cast<float>(std::max(_height, 1));
    const Rect frame = screen.FitFrame(widthOverHeight);
    // Fractions of the target, so a camera drawing into a screen-sized texture draws the same
    // pixels as one drawing onto the screen.
    camera->viewport = {frame.x / w, frame.y / h, frame.width / w, frame.height / h};
}

}  // namespace engine
