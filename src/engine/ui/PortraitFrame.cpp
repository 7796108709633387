/*
 * Fits a rect of fixed proportions to the screen and scales registered texts with it. Awake does
 * the first fit; Update compares the screen with the values Fit stored and calls it again on a
 * difference. Fit also renews the scale that ScaleText uses for texts added later.
 */
#include "engine/ui/PortraitFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void PortraitFrame::Awake() {
    Fit();
}

void PortraitFrame::Update() {
    const Screen& screen = GetRuntime().GetScreen();
    const Rect safe = screen.SafeArea();
    if (screen.Width() != _width || screen.Height() != _height || safe.x != _safeArea.x ||
        safe.y != _safeArea.y || safe.width != _safeArea.width || safe.height != _safeArea.height) {
        Fit();
    }
}

void PortraitFrame::ScaleText(Text& text, float points) {
    // The pointer is kept and written to by each later Fit, so the text must stay alive as long as
    // this component fits.
    _texts.push_back({&text, points});
    text.fontSize = std::max(1, static_cast<int>(std::lround(points * _scale)));
}

void PortraitFrame::Fit() {
    const Screen& screen = GetRuntime().GetScreen();
    _width = screen.Width();
    _height = screen.Height();
    _safeArea = screen.SafeArea();
    auto* rect = GetComponent<RectTransform>();
    // At least 1, so a screen of zero size does not divide by zero below.
    const auto w = static_cast<float>(std::max(_width, 1));
    const auto h = static_cast<float>(std::max(_height, 1));
    const Rect frame = screen.FitFrame(widthOverHeight);
    const float x = frame.x;
    const float y = frame.y;
    const float frameW = frame.width;
    const float frameH = frame.height;
    if (rect != nullptr) {
        // Anchors on a parent that covers the screen: the canvas root.
        rect->SetAnchors({x / w, y / h}, {(x + frameW) / w, (y + frameH) / h});
        rect->SetSizeDelta({0.0f, 0.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    // A frame 1440 high against a reference of 960 gives 1.5, so a 20-point text gets font size
    // 30.
    _scale = referenceHeight > 0.0f ? frameH / referenceHeight : 1.0f;
    for (const ScaledText& t : _texts) {
        t.text->fontSize = std::max(1, static_cast<int>(std::lround(t.points * _scale)));
    }
}

}  // namespace engine
