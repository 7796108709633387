#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Runtime;
class Text;
}  // namespace engine
namespace services {
class ResultsAdsController;
}
namespace ui {
class EndLevelCountdownController;
class ResulstUIController;
class Timer;
}  // namespace ui

namespace boot::prefabs {

// The end-level countdown's length, seconds: time to read the offer and reach for it.
inline constexpr float kEndLevelCountdownSeconds = 5.0f;

// The results screen's pieces; owned by the scene.
struct ResultsScreen {
    engine::GameObject* root = nullptr;
    ui::ResulstUIController* controller = nullptr;
    ui::EndLevelCountdownController* countdown = nullptr;
    ui::Timer* timer = nullptr;
    engine::Image* countdownFill = nullptr;
    services::ResultsAdsController* ads = nullptr;
    engine::Button* continueButton = nullptr;  // "ShowRewardedAdd"
    engine::Button* backButton = nullptr;      // "BackToMainMenu"
    engine::Text* noAdNotice = nullptr;        // says so when no ad could be shown
};

// Builds the results screen on its own canvas over a veil: the title, and a card with the
// end-level countdown as a draining ring, the continue-by-ad control and the way back. The
// score and the progress bar are the gameplay screen's, moved here while it shows. Built hidden.
ResultsScreen BuildResultsScreen(engine::Runtime& runtime, const Theme& theme = {});

}  // namespace boot::prefabs
