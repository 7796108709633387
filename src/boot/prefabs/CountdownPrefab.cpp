/*
 * Builds the countdown's object tree: a canvas root with a disc and a number as children, both
 * placed at the same point. Sizes are fixed from the screen at build time, so a later resize does
 * not change them.
 */
#include "boot/prefabs/CountdownPrefab.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/view/Screen.h"
#include "ui/screens/InitialCountDown.h"

namespace boot {

namespace {

// The look's sizes in points at 540×960 (the score is 64 pt; the count is read across a room).
constexpr float kNumberPoints = 132.0f;
constexpr float kDiscPoints = 196.0f;
// A little above the centre, clear of the hit band in the lower third and the thumbs.
constexpr float kCentreY = 0.56f;

// LOOK: ink on the sun-yellow disc.
constexpr engine::Color kInk{0x1E / 255.0f, 0x2A / 255.0f, 0x44 / 255.0f, 1.0f};

float PixelsPerPoint(const engine::Screen& screen) {
    // The tighter side decides, so the disc fits both ways. A 1080×1440 screen gives min(2, 1.5) =
    // 1.5, hence a 294-pixel disc and a 198-pixel number. The 0.1 floor keeps sizes above zero on
    // a tiny or empty screen.
    return std::max(0.1f, std::min(static_cast<float>(screen.Width()) / 540.0f,
                                   static_cast<float>(screen.Height()) / 960.0f));
}

engine::RectTransform& Centred(engine::GameObject& object, float sidePixels) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    // With both anchors on one point, the size delta is the full side length, whatever the
    // parent's size.
    rect.SetAnchors({0.5f, kCentreY}, {0.5f, kCentreY});
    rect.SetSizeDelta({sidePixels, sidePixels});
    return rect;
}

}  // namespace

ui::InitialCountDown& BuildInitialCountDown(engine::Runtime& runtime, engine::Transform* parent) {
    const float scale = PixelsPerPoint(runtime.GetScreen());
    runtime.BeginConstruction();
    engine::GameObject& root = runtime.CreateObject("InitialCountDown", parent);
    root.AddComponent<engine::Canvas>().sortingOrder = kInitialCountDownSortingOrder;

    engine::GameObject& disc = runtime.CreateObject("Disc", &root.GetTransform());
    Centred(disc, kDiscPoints * scale);
    auto& discImage = disc.AddComponent<engine::Image>();
    discImage.spriteName = "countdown_disc";
    // Off here and on the number, so neither takes touches meant for what lies beneath.
    discImage.raycastTarget = false;
    engine::GameObject& number = runtime.CreateObject("Number", &root.GetTransform());
    Centred(number, kDiscPoints * scale);
    auto& text = number.AddComponent<engine::Text>();
    text.font = engine::Font::Display;
    text.fontSize = std::max(1, static_cast<int>(std::lround(kNumberPoints * scale)));
    text.alignment = engine::TextAnchor::MiddleCenter;
    text.color = kInk;
    text.raycastTarget = false;

    auto& countdown = root.AddComponent<ui::InitialCountDown>();
    countdown._text = &text;
    // The text link and the hidden state are both set before EndConstruction closes the build.
    root.SetActive(false);
    runtime.EndConstruction();
    return countdown;
}

}  // namespace boot
