#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class GameObject;
class Runtime;
class Text;
}  // namespace engine
namespace ui {
class GemIcon;
class GemsUI;
}  // namespace ui

namespace boot::prefabs {

// Where the gem counter draws: over the screens it is shown with (menu, gameplay, win), under
// the flying reward gems, the countdown and the ad overlay.
inline constexpr int kGemsCounterSortingOrder = 30;

// The gem counter's pieces; owned by the scene.
struct GemsCounter {
    engine::GameObject* root = nullptr;
    ui::GemsUI* gemsUI = nullptr;
    ui::GemIcon* icon = nullptr;  // where reward gems fly to
    engine::Text* text = nullptr;
};

// Builds the gem counter: a white pill at the top right of the 9:16 frame with the faceted gem
// and the count in the display face, on its own canvas. Built hidden; the wallet is made by
// GemsUI::Initialize.
GemsCounter BuildGemsCounter(engine::Runtime& runtime, const Theme& theme = {});

}  // namespace boot::prefabs
