#pragma once

#include <algorithm>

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
    // The largest frame of this width-to-height ratio inside the safe area, centred, in pixels:
    // the letterboxed frame the screens and the world share. A ratio of 0 or less takes the
    // whole safe area.
    [[nodiscard]] Rect FitFrame(float widthOverHeight) const {
        Rect area = _safeArea;
        if (area.width <= 0.0f || area.height <= 0.0f) {
            area = {0.0f, 0.0f, static_cast<float>(std::max(_width, 1)),
                    static_cast<float>(std::max(_height, 1))};
        }
        float frameW = area.width;
        float frameH = area.height;
        if (widthOverHeight > 0.0f) {
            if (frameW / frameH > widthOverHeight) {
                frameW = frameH * widthOverHeight;
            } else {
                frameH = frameW / widthOverHeight;
            }
        }
        return {area.x + (area.width - frameW) * 0.5f, area.y + (area.height - frameH) * 0.5f,
                frameW, frameH};
    }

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
