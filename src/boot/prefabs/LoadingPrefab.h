#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class Runtime;
class Transform;
}  // namespace engine
namespace ui {
class LoadingUI;
}

namespace boot {

// Over every screen and the countdown, under the ad overlay: nothing shows through while loading.
inline constexpr int kLoadingSortingOrder = 900;

// The loading screen's timings: the bar is full after loadingSeconds, long enough to read the
// title and short enough not to hold a player up on a fast machine.
struct LoadingLook {
    float loadingSeconds = 2.0f;
    float textSeconds = 1.2f;
    float headsetHopSeconds = 0.6f;
    float hopPoints = 28.0f;
    float rockDegrees = 12.0f;
};

// Builds the loading screen: its own canvas with a group to fade, the day sky, and inside the
// safe area the title, the headset (art "loading_headset") that hops and rocks, the bar filling
// from the left and the typed "Loading..." line. Built hidden; Show() starts it.
ui::LoadingUI& BuildLoadingUI(engine::Runtime& runtime, const prefabs::Theme& theme,
                              const LoadingLook& look = {}, engine::Transform* parent = nullptr);

}  // namespace boot
