#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;
class Text;

// Keeps its rect at the largest frame of a fixed width-to-height ratio that fits the screen's
// safe area, centred (letterboxed), and sizes the texts registered with it in points of a reference
// frame height, so a screen laid out by anchors inside it reads alike at any window size.
// Works only when the screen's size or safe area has changed since it last looked.
class PortraitFrame : public Component {
public:
    ENGINE_COMPONENT_NAME(PortraitFrame)
    using Component::Component;

    void Awake() override;
    void Update() override;

    float widthOverHeight = 9.0f / 16.0f;
    // The frame height at which a point is a pixel.
    float referenceHeight = 960.0f;

    // The text's font size follows the frame: `points` at the reference height.
    void ScaleText(Text& text, float points);
    // Pixels per point now.
    [[nodiscard]] float Scale() const { return _scale; }
    // Fits the frame to the screen now.
    void Fit();

private:
    struct ScaledText {
        Text* text;
        float points;
    };

    std::vector<ScaledText> _texts;
    int _width = -1;
    int _height = -1;
    Rect _safeArea{};
    float _scale = 1.0f;
};

}  // namespace engine
