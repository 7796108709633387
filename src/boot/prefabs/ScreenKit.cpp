/*
 * Gives the reward screens their common parts and their entrance. Rects are given as anchor
 * fractions of the parent, while text sizes, shadow offsets and slide distances are in reference
 * points and go through the PortraitFrame. BuildVeiledScreen therefore comes first, and the frame
 * it fits is passed on to ScreenKit and SlideIn, which hold it by reference and must not outlive
 * it.
 */
#include "boot/prefabs/ScreenKit.h"

#include <utility>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace boot::prefabs {

engine::Text& ScreenKit::Label(engine::GameObject& parent, std::string name, engine::Vector2 min,
                               engine::Vector2 max, std::string_view text, float points,
                               engine::Color color, engine::Font font, bool shadow) {
    engine::Text& label =
        engine::layout::Label(parent, std::move(name), min, max, text, 1, color, font);
    // The size of 1 given above is a placeholder; the real size is set here from the frame.
    _frame.ScaleText(label, points);
    if (shadow) {
        label.shadowColor = _theme.shadow;
        const float offset = 2.0f * _frame.Scale();
        // Right and down, as y grows upwards: at a scale of 1.5 the offset is {3, -3}.
        label.shadowOffset = {offset, -offset};
    }
    return label;
}

VeiledScreen BuildVeiledScreen(engine::Runtime& runtime, std::string name, const Theme& theme) {
    engine::GameObject& root = runtime.CreateObject(std::move(name));
    root.AddComponent<engine::Canvas>().sortingOrder = kRewardScreensSortingOrder;
    engine::layout::Fill(root, theme.veil);
    engine::GameObject& frame = engine::layout::Area(root, "Frame", {0, 0}, {1, 1});
    auto& fit = frame.AddComponent<engine::PortraitFrame>();
    // Fitted at once, because the pieces built next already read the frame's scale.
    fit.Fit();
    return {root, frame, fit};
}

engine::Image& SlicedPanel(engine::GameObject& object, engine::Color color) {
    engine::Image& image = engine::layout::Fill(object, color);
    image.spriteName = kPanelSprite;
    image.type = engine::Image::Type::Sliced;
    return image;
}

engine::Button& ScreenKit::Button(engine::GameObject& parent, std::string name, engine::Vector2 min,
                                  engine::Vector2 max, std::string_view caption, engine::Color fill,
                                  engine::Color ink) {
    // Inside the class the bare name Button means this method, so the component's type has to be
    // written engine::Button.
    engine::GameObject& o = engine::layout::Area(parent, std::move(name), min, max);
    SlicedPanel(o, fill);
    auto& button = o.AddComponent<engine::Button>();
    if (!caption.empty()) {
        Label(o, "Label", {0, 0}, {1, 1}, caption, _theme.button, ink);
    }
    return button;
}

engine::GameObject& ScreenKit::Card(engine::GameObject& parent, std::string name,
                                    engine::Vector2 min, engine::Vector2 max) {
    engine::GameObject& card = engine::layout::Area(parent, std::move(name), min, max);
    // The art is the look's 92 % white already.
    engine::Image& fill = engine::layout::Fill(card, engine::Color::White());
    fill.spriteName = kPanelSprite;
    fill.type = engine::Image::Type::Sliced;
    return card;
}

engine::Image& ScreenKit::Gem(engine::GameObject& parent, std::string name, engine::Vector2 min,
                              engine::Vector2 max) {
    engine::GameObject& o = engine::layout::Area(parent, std::move(name), min, max);
    engine::Image& gem = engine::layout::Fill(o, engine::Color::White());
    gem.spriteName = kGemSprite;
    gem.preserveAspect = true;
    // Lets a tap through to whatever control the gem is laid on.
    gem.raycastTarget = false;
    return gem;
}

float ScreenKit::Scale() const {
    return _frame.Scale();
}

SlideIn::SlideIn(engine::GameObject& owner, engine::PortraitFrame& frame, float fromPoints,
                 float seconds)
    : Component(owner), _frame(frame), _fromPoints(fromPoints), _seconds(seconds) {}

void SlideIn::OnEnable() {
    // The resting place is read once, at the first enable that finds a rect. Reading it at every
    // showing would let the card drift: hidden mid-slide 10 below its place, it would next settle
    // there.
    if (_rect == nullptr) {
        _rect = GetComponent<engine::RectTransform>();
        if (_rect == nullptr) {
            return;
        }
        _home = _rect->AnchoredPosition();
    }
    // Stops a slide left over from an earlier showing, which would otherwise pull the same rect
    // against the new one.
    GetRuntime().Tweens().Kill(_rect);
    // The scale is read at each showing, so the distance follows the current frame: 32 points at a
    // scale of 2 start the rect 64 below home.
    _rect->SetAnchoredPosition({_home.x, _home.y - _fromPoints * _frame.Scale()});
    engine::TweenAnchoredPosition(*_rect, _home, _seconds).SetEase(engine::Ease::OutCubic);
}

}  // namespace boot::prefabs
