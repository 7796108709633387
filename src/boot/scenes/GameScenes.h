#pragma once

#include <functional>
#include <string>

#include "boot/GameplaySceneBuilder.h"
#include "boot/SongCatalogue.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "boot/prefabs/GemsCounterPrefab.h"
#include "boot/prefabs/LoadingPrefab.h"
#include "boot/prefabs/MainMenuPrefab.h"
#include "boot/prefabs/ResultsPrefab.h"
#include "boot/prefabs/WinPrefab.h"

namespace data {
class SaveSystem;
}
namespace engine {
class Runtime;
}
namespace platform {
class AnalyticsSdk;
class GameServices;
class Haptics;
}  // namespace platform
namespace services {
class AnalyticsManager;
}
namespace ui {
class InitialCountDown;
class LoadingUI;
class UIManager;
}  // namespace ui

namespace boot {

class DataLoader;

inline constexpr const char* kPreloadSceneName = "SCE_Preload";
inline constexpr const char* kGameplaySceneName = "SCE_TEST_Gameplay";

// What the gameplay scene is made of, for the front end that drives or looks at it.
struct GameplaySceneParts {
    GameplayScene world;
    prefabs::GameplayScreen screen;
    ui::InitialCountDown* countdown = nullptr;
    ui::LoadingUI* loadingUI = nullptr;
    prefabs::MainMenu menu;
    prefabs::ResultsScreen results;
    prefabs::GemsCounter gemsCounter;
    prefabs::WinScreen win;
    ui::UIManager* uiManager = nullptr;
    DataLoader* dataLoader = nullptr;
    services::AnalyticsManager* analytics = nullptr;
};

// The outside pieces the scenes use; every pointer must outlive the runtime's objects.
struct GameSceneDevices {
    platform::Haptics* haptics = nullptr;
    platform::GameServices* gameServices = nullptr;
    platform::AnalyticsSdk* analytics = nullptr;
    // None: the progress lives for this run only.
    data::SaveSystem* saveSystem = nullptr;
    const SongCatalogue* catalogue = nullptr;
    const AnimatorControllers* animators = nullptr;
    LoadingLook loading;
    // The front end's looks of the world (note art, rails, band), before any pool is filled.
    std::function<void(GameplayScene&, const GameplaySceneSettings&)> dressWorld;
    // Told once the gameplay scene is built, before its objects start.
    std::function<void(GameplaySceneParts&)> built;
};

// Registers the preload scene (the loading screen and the preload controller, which loads the
// gameplay scene next to it) and the gameplay scene (the world, every screen under the screen
// coordinator, the start-up component and the analytics manager) with the scene manager.
void RegisterGameScenes(engine::Runtime& runtime, const GameSceneDevices& devices);

}  // namespace boot
