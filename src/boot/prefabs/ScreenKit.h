#pragma once

#include <string>
#include <string_view>

#include "boot/prefabs/Theme.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Font.h"

namespace engine {
class Button;
class GameObject;
class Image;
class PortraitFrame;
class RectTransform;
class Runtime;
class Text;
}  // namespace engine

namespace boot::prefabs {

// Frame fractions of a length in points of the 540×960 reference frame.
constexpr float FrameX(float points) {
    return points / 540.0f;
}
constexpr float FrameY(float points) {
    return points / 960.0f;
}
// Anchors of a band `topPoints` to `bottomPoints` down from the top of the frame.
constexpr float FromTop(float points) {
    return 1.0f - points / 960.0f;
}

// Where the results and win screens draw: over the menu and the gameplay screen, under the gem
// counter.
inline constexpr int kRewardScreensSortingOrder = 20;
// How far a screen's card comes up from as the screen shows, in points.
inline constexpr float kCardSlidePoints = 32.0f;

// The sprite the renderer draws as a soft rounded panel, and the round one.
inline constexpr const char* kPanelSprite = "panel";
inline constexpr const char* kRoundSprite = "knob";
inline constexpr const char* kGemSprite = "gem";

// A reward screen's objects: its root on its own canvas at the reward screens' order, under a
// veil over the whole window (the level behind takes no tap, and white type reads on it), and
// the portrait frame its pieces are laid out in. Call inside the runtime's construction.
struct VeiledScreen {
    engine::GameObject& root;
    engine::GameObject& frame;
    engine::PortraitFrame& fit;
};
VeiledScreen BuildVeiledScreen(engine::Runtime& runtime, std::string name, const Theme& theme);

// The soft rounded panel art on an object, nine-sliced so its corners keep their radius at any
// size.
engine::Image& SlicedPanel(engine::GameObject& object, engine::Color color);

// The pieces the reward screens are made of, in the theme's look, with text sizes that follow
// the screen's portrait frame.
class ScreenKit {
public:
    ScreenKit(engine::PortraitFrame& frame, const Theme& theme) : _frame(frame), _theme(theme) {}

    engine::Text& Label(engine::GameObject& parent, std::string name, engine::Vector2 min,
                        engine::Vector2 max, std::string_view text, float points,
                        engine::Color color, engine::Font font = engine::Font::Display,
                        bool shadow = false);
    // A rounded control with its caption as the child "Label" (none for an empty caption).
    engine::Button& Button(engine::GameObject& parent, std::string name, engine::Vector2 min,
                           engine::Vector2 max, std::string_view caption, engine::Color fill,
                           engine::Color ink);
    // The white card of the look.
    engine::GameObject& Card(engine::GameObject& parent, std::string name, engine::Vector2 min,
                             engine::Vector2 max);
    // A gem picture that keeps its shape in any rect.
    engine::Image& Gem(engine::GameObject& parent, std::string name, engine::Vector2 min,
                       engine::Vector2 max);

    [[nodiscard]] float Scale() const;
    [[nodiscard]] const Theme& Look() const { return _theme; }

private:
    engine::PortraitFrame& _frame;
    const Theme& _theme;
};

// Slides its rect up into its place each time it is shown, as the look's panels come in.
class SlideIn final : public engine::Component {
public:
    SlideIn(engine::GameObject& owner, engine::PortraitFrame& frame, float fromPoints,
            float seconds);

    void OnEnable() override;

private:
    engine::PortraitFrame& _frame;
    float _fromPoints;
    float _seconds;
    engine::RectTransform* _rect = nullptr;
    engine::Vector2 _home{};
};

}  // namespace boot::prefabs
