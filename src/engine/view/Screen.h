#pragma once

#include "engine/core/Math.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// The device screen in pixels; the platform keeps it up to date.
class Screen {
public:
    [[nodiscard]] int Width() const { return _width; }
    [[nodiscard]] int Height() const { return _height; }
    // The part of the screen not covered by notches and rounded corners.
    [[nodiscard]] Rect SafeArea() const { return _safeArea; }
    [[nodiscard]] ScreenOrientation GetOrientation() const {
        return _width > _height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    }
    [[nodiscard]] float Dpi() const { return _dpi; }

    // Sets the size; the safe area becomes the whole screen unless set afterwards.
    void SetSize(int width, int height) {
        _width = width;
        _height = height;
        _safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    }
    void SetSafeArea(Rect area) { _safeArea = area; }
    void SetDpi(float dpi) { _dpi = dpi; }

private:
    int _width = 1080;
    int _height = 1920;
    Rect _safeArea{0, 0, 1080, 1920};
    float _dpi = 160.0f;
};

}  // namespace engine
