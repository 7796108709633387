#pragma once

#include <vector>

#include "boot/prefabs/Theme.h"
#include "gameplay/level/Difficult.h"

namespace engine {
class Button;
class GameObject;
class Material;
class PortraitFrame;
class Runtime;
class ScrollRect;
}  // namespace engine
namespace platform {
class Haptics;
}
namespace services {
class SongAdsController;
}
namespace ui {
class DifficultChoser;
class HapticsUI;
class MainMenuScoresUI;
class MainMenuUIController;
class SongChoser;
class SongListNavigation;
class SongPreviewController;
}  // namespace ui

namespace boot::prefabs {

// What the menu is built with besides its look.
struct MainMenuSettings {
    // One entry of the difficulty chooser each, in this order; one should have id 1.
    std::vector<gameplay::Difficult> difficulties;
    // The platform's haptics, which the haptics control switches; none leaves it inert.
    platform::Haptics* haptics = nullptr;
    // The list's height beyond its rows, points.
    float extraSizePoints = 24.0f;
};

// The menu's pieces, for whoever drives it and for tests; owned by the scene.
struct MainMenu {
    engine::GameObject* root = nullptr;
    ui::MainMenuUIController* controller = nullptr;
    ui::SongChoser* songChooser = nullptr;
    ui::DifficultChoser* difficultChooser = nullptr;
    ui::MainMenuScoresUI* scoresUI = nullptr;
    ui::HapticsUI* hapticsUI = nullptr;
    ui::SongListNavigation* navigation = nullptr;
    services::SongAdsController* songAds = nullptr;
    ui::SongPreviewController* preview = nullptr;
    engine::Button* leaderboardButton = nullptr;
    engine::Button* settingsButton = nullptr;  // opens the settings; whoever shows them listens
    engine::ScrollRect* scrollRect = nullptr;
    engine::PortraitFrame* frame = nullptr;
};

// Builds the main menu on its own canvas, inside the 9:16 frame of the safe area, over whatever
// the renderer draws behind the UI (the scene's sky; DaySky() when there is no scene): the title
// with the leaderboard and haptics controls, the scores line and the gem balance, the scrolling
// song list (its entry template makes one card per song: the name strip, three stars, and the play
// / pay / watch-an-ad controls, named as the menu's fields) and the difficulty chooser. Built
// hidden; MainMenuUIController::Initialize fills the list.
MainMenu BuildMainMenu(engine::Runtime& runtime, const MainMenuSettings& settings,
                       const Theme& theme = {});

// The day sky of the theme as the renderer reads a sky material (horizon and top colours), for
// a menu shown without a scene behind it.
void DaySky(engine::Material& sky, const Theme& theme = {});

}  // namespace boot::prefabs
