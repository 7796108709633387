/*
 * Builds a timing bar under the hit marker: a track with a centre line, a fixed set of ticks and a
 * median knob below. The images are made once, unseen, and handed to HitErrorBarUI with the
 * colours and widths it uses. The bar is then tied to the hit area and hidden.
 */
#include "boot/prefabs/HitErrorBarPrefab.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "ui/screens/HitErrorBarUI.h"

namespace boot::prefabs {

ui::HitErrorBarUI& BuildHitErrorBar(engine::GameObject& marker, gameplay::HitArea& hitArea,
                                    const Theme& theme) {
    using engine::layout::Area;
    using engine::layout::Fill;
    // Fractions of the marker, whose height is the band's: the track sits a little below it.
    engine::GameObject& bar = Area(marker, "HitErrorBar", {0.18f, -0.34f}, {0.82f, -0.10f});
    auto& ui = bar.AddComponent<ui::HitErrorBarUI>();
    engine::GameObject& track = Area(bar, "Track", {0.0f, 0.55f}, {1.0f, 1.0f});
    Fill(track, theme.shade).raycastTarget = false;
    Fill(Area(track, "Centre", {0.4985f, -0.15f}, {0.5015f, 1.15f}), theme.inkOnSky).raycastTarget =
        false;
    // The component's own array sets how many ticks are made, so every slot gets an image.
    for (std::size_t i = 0; i < ui._ticks.size(); ++i) {
        // Left and right anchors are equal, so a tick starts with no anchored width; it overhangs
        // the track above and below.
        engine::Image& tick =
            Fill(Area(track, "Tick" + std::to_string(i), {0.5f, -0.4f}, {0.5f, 1.4f}), theme.water);
        tick.raycastTarget = false;
        tick.GetGameObject().SetActive(false);
        ui._ticks[i] = &tick;
    }
    engine::Image& median = Fill(Area(bar, "Median", {0.5f, 0.0f}, {0.5f, 0.42f}), theme.inkOnSky);
    median.spriteName = "knob";
    median.preserveAspect = true;
    median.raycastTarget = false;
    // Hidden by alpha, unlike the ticks, so its object stays active.
    median.color.a = 0.0f;
    ui._median = &median;
    ui._earlyColor = theme.water;
    ui._lateColor = theme.sun;
    ui._tickWidth = 0.008f;
    ui._medianWidth = 0.05f;
    ui.Watch(hitArea);
    bar.SetActive(false);
    return ui;
}

}  // namespace boot::prefabs
