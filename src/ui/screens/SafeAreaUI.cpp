/*
 * Fits a panel to the screen's safe area and, separately, scales an object up with screen width.
 * SafeAreaUI remembers the last orientation and safe area, so Update sets the anchors again only
 * when one of them differs. ApplySafeArea reads the remembered area, which therefore has to be
 * stored before the call.
 */
#include "ui/screens/SafeAreaUI.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ui {

void SafeAreaUI::Awake() {
    _safeAreaPanel = GetComponent<engine::RectTransform>();
    const engine::Screen& screen = GetRuntime().GetScreen();
    _currentOrientation = screen.GetOrientation();
    _currentSafeArea = screen.SafeArea();
    ApplySafeArea();
}

void SafeAreaUI::Update() {
    const engine::Screen& screen = GetRuntime().GetScreen();
    if (screen.GetOrientation() == _currentOrientation && screen.SafeArea() == _currentSafeArea) {
        return;
    }
    _currentOrientation = screen.GetOrientation();
    _currentSafeArea = screen.SafeArea();
    ApplySafeArea();
}

void SafeAreaUI::ApplySafeArea() {
    if (_safeAreaPanel == nullptr) {
        return;
    }
    engine::Canvas* canvas = _UICanvas != nullptr ? _UICanvas : _safeAreaPanel->GetCanvas();
    const engine::Rect pixels =
        canvas != nullptr
            ? canvas->PixelRect()
            : engine::Rect{0.0f, 0.0f, static_cast<float>(GetRuntime().GetScreen().Width()),
                           static_cast<float>(GetRuntime().GetScreen().Height())};
    if (pixels.width <= 0.0f || pixels.height <= 0.0f) {
        return;  // a screen of no size has no fractions to give
    }
    const engine::Rect s = _currentSafeArea;
    // Anchors are fractions of the canvas: a safe area at (0, 100) sized 1000 by 1900 on 1000 by
    // 2000 pixels gives (0, 0.05) to (1, 1).
    _safeAreaPanel->SetAnchors({s.x / pixels.width, s.y / pixels.height},
                               {(s.x + s.width) / pixels.width, (s.y + s.height) / pixels.height});
}

void AdaptativeSizeToResolution::Awake() {
    const int width = GetRuntime().GetScreen().Width();
    if (width <= kReferenceWidth) {
        return;
    }
    // With a factor of 0.4, a width of 2160 gives 0.4 * 1.5 = 0.6.
    const float scale = _factor * static_cast<float>(width) / static_cast<float>(kReferenceWidth);
    GetTransform().SetLocalScale({scale, scale, 1.0f});
}

}  // namespace ui
