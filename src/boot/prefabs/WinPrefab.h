#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class ParticleEffect;
class Runtime;
class Text;
class Transform;
}  // namespace engine
namespace services {
class ExtraGemsAdsController;
}
namespace ui {
class GemsReward;
class NoThanksButton;
class WinUI;
}  // namespace ui

namespace boot::prefabs {

// Where the flying reward gems draw: over the gem counter they land on, so they stay in sight
// after the win screen has gone.
inline constexpr int kFlyingGemsSortingOrder = 40;

// The win screen's pieces; owned by the scene.
struct WinScreen {
    engine::GameObject* root = nullptr;
    ui::WinUI* controller = nullptr;
    ui::GemsReward* gemsReward = nullptr;
    ui::NoThanksButton* noThanks = nullptr;
    services::ExtraGemsAdsController* extraGemsAds = nullptr;
    engine::Button* extraRewardButton = nullptr;  // "_extraRewardButton"
    engine::Button* continueButton = nullptr;     // "ContinueWithLoop"
    engine::Button* noThanksButton = nullptr;     // "_noThanksButton"
    engine::Text* rewardText = nullptr;
    engine::Text* extraRewardText = nullptr;
    engine::ParticleEffect* confetti = nullptr;
    engine::Canvas* flyingGems = nullptr;
};

// Builds the win screen on its own canvas over a veil: the title, a card with the base reward,
// the extra reward for a rewarded ad, the continue with loop and the late no-thanks control,
// and confetti shot up from the lower corners. Its reward gems fly to `gemsDestination` (the gem
// counter's icon) on a canvas of their own. Built hidden.
WinScreen BuildWinScreen(engine::Runtime& runtime, engine::Transform& gemsDestination,
                         const Theme& theme = {});

}  // namespace boot::prefabs
