/*
 * Builds the loading screen and hands its moving parts to a LoadingUI component on the root. The
 * parts come first, back to front: sky bands, title, headset, bar and text; then the component
 * gets their pointers and the timings from the look. Sizes in points become pixels once, by a
 * scale read from the screen at build time.
 */
#include "boot/prefabs/LoadingPrefab.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/screens/LoadingUI.h"
#include "ui/screens/SafeAreaUI.h"

namespace boot {

namespace {

using engine::GameObject;
using engine::layout::Area;
using engine::layout::Fill;

constexpr float kHeadsetPoints = 180.0f;
constexpr float kHeadsetCentreY = 0.56f;

}  // namespace

ui::LoadingUI& BuildLoadingUI(engine::Runtime& runtime, const prefabs::Theme& theme,
                              const LoadingLook& look, engine::Transform* parent) {
    const engine::Screen& screen = runtime.GetScreen();
    const float scale = prefabs::Theme::Scale(screen.Width(), screen.Height());
    runtime.BeginConstruction();
    GameObject& root = runtime.CreateObject("LoadingUI", parent);
    root.AddComponent<engine::Canvas>().sortingOrder = kLoadingSortingOrder;
    root.AddComponent<engine::CanvasGroup>();
    // The sky's two stops as two bands, so the screen reads as the game's sky at once.
    Fill(Area(root, "Sky", {0, 0}, {1, 1}), theme.skyTop).raycastTarget = true;
    // Covers the lower 40 % of the sky. It takes no taps itself; the full-size sky band behind it
    // is the one that catches them.
    Fill(Area(root, "Horizon", {0, 0}, {1, 0.4f}), theme.skyHorizon).raycastTarget = false;

    GameObject& safe = Area(root, "SafeArea", {0, 0}, {1, 1});
    safe.AddComponent<ui::SafeAreaUI>();

    engine::Text& title = engine::layout::Label(safe, "Title", {0.05f, 0.74f}, {0.95f, 0.84f},
                                                "Sprout", prefabs::Theme::Pixels(64, scale),
                                                theme.inkOnSky, engine::Font::Display);
    title.shadowColor = theme.shadow;
    title.shadowOffset = {2.0f * scale, -2.0f * scale};

    GameObject& headset = runtime.CreateObject("Headset", &safe.GetTransform());
    auto& headsetRect = headset.AddComponent<engine::RectTransform>();
    // Both anchors are the same point, so nothing stretches and the size delta is the whole size:
    // at a scale of 1.5 the headset is 270 pixels square.
    headsetRect.SetAnchors({0.5f, kHeadsetCentreY}, {0.5f, kHeadsetCentreY});
    headsetRect.SetSizeDelta({kHeadsetPoints * scale, kHeadsetPoints * scale});
    auto& headsetImage = headset.AddComponent<engine::Image>();
    headsetImage.spriteName = "loading_headset";
    headsetImage.preserveAspect = true;
    headsetImage.raycastTarget = false;

    GameObject& track = Area(safe, "Bar", {0.18f, 0.33f}, {0.82f, 0.36f});
    Fill(track, theme.track).spriteName = "panel";
    GameObject& fillObject = Area(track, "Fill", {0, 0}, {1, 1});
    engine::Image& fill = Fill(fillObject, theme.leaf);
    fill.spriteName = "panel";
    // A filled image is revealed by its fill amount, so the bar can grow without its rect changing
    // size.
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    fill.fillOrigin = 0;
    fill.raycastTarget = false;

    // Left-aligned in a centred box, so the line grows to the right as it types.
    engine::Text& text =
        engine::layout::Label(safe, "LoadingText", {0.36f, 0.26f}, {0.72f, 0.31f}, "",
                              prefabs::Theme::Pixels(theme.body, scale), theme.ink);
    // Ink on the pale horizon, where white would not read.
    text.alignment = engine::TextAnchor::MiddleLeft;

    auto& loading = root.AddComponent<ui::LoadingUI>();
    loading._fill = &fill;
    loading._loadingTime = look.loadingSeconds;
    loading._loadingText = &text;
    loading._textAnimTime = look.textSeconds;
    loading._headsetRect = &headsetRect;
    loading._headsetAnimTime = look.headsetHopSeconds;
    // Only the hop is a distance, so only it is scaled: 28 points at a scale of 1.5 make 42
    // pixels. Seconds and degrees pass through as they are.
    loading._jump = look.hopPoints * scale;
    loading._punch = look.rockDegrees;
    // Switched off while construction is still open, so the caller receives the screen hidden.
    root.SetActive(false);
    runtime.EndConstruction();
    return loading;
}

}  // namespace boot
