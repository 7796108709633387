#include "boot/prefabs/GemsCounterPrefab.h"

#include "boot/prefabs/ScreenKit.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/Text.h"
#include "ui/screens/GemIcon.h"
#include "ui/screens/GemsUI.h"

namespace boot::prefabs {

namespace {

// The pill, in points: a thumb high, wide enough for six digits, a margin from the corner.
constexpr float kPillWidth = 148.0f;
constexpr float kPillHeight = 48.0f;
// The icon's hop, in points: seen at arm's length, yet within the pill.
constexpr float kHopPoints = 7.0f;

}  // namespace

GemsCounter BuildGemsCounter(engine::Runtime& runtime, const Theme& theme) {
    using engine::layout::Area;
    GemsCounter counter;
    runtime.BeginConstruction();
    engine::GameObject& root = runtime.CreateObject("GemsUI");
    root.AddComponent<engine::Canvas>().sortingOrder = kGemsCounterSortingOrder;
    counter.root = &root;

    engine::GameObject& frame = Area(root, "Frame", {0, 0}, {1, 1});
    auto& fit = frame.AddComponent<engine::PortraitFrame>();
    fit.Fit();
    ScreenKit kit(fit, theme);

    const float right = 1.0f - FrameX(theme.margin);
    engine::GameObject& pill =
        kit.Card(frame, "Pill", {right - FrameX(kPillWidth), FromTop(theme.margin + kPillHeight)},
                 {right, FromTop(theme.margin)});
    pill.GetComponent<engine::Image>()->raycastTarget = false;

    engine::Image& gem = kit.Gem(pill, "GemIcon", {0.03f, 0.08f}, {0.36f, 0.92f});
    auto& icon = gem.GetGameObject().AddComponent<ui::GemIcon>();
    icon._jump = kHopPoints * kit.Scale();
    counter.icon = &icon;

    // Next to the gem, so the count reads with it however many digits it has.
    counter.text = &kit.Label(pill, "GemsText", {0.36f, 0.0f}, {0.96f, 1.0f}, "0", theme.button,
                              theme.gemDeep);
    counter.text->alignment = engine::TextAnchor::MiddleLeft;

    auto& gemsUI = root.AddComponent<ui::GemsUI>();
    gemsUI._gemsText = counter.text;
    counter.gemsUI = &gemsUI;
    runtime.EndConstruction();
    // Woken at build time, so the icon's place is known before the first change; then hidden
    // until the screen coordinator shows it.
    root.SetActive(false);
    return counter;
}

}  // namespace boot::prefabs
