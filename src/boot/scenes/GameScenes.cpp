/*
 * Registers builders for a preload scene and a gameplay scene with the runtime's scene manager.
 * Each builder is a closure with its own copy of the devices, so it works with the pointers and
 * callbacks held at registration. The gameplay builder makes the world first, then the screens,
 * then the coordinator and data loader that point at what came before, and gathers the results in
 * one parts record. Two optional callbacks let the caller step in: one right after the world
 * exists, one at the very end with the parts.
 */
#include "boot/scenes/GameScenes.h"

#include "boot/DataLoader.h"
#include "boot/PreloadController.h"
#include "boot/prefabs/CountdownPrefab.h"
#include "boot/prefabs/GemsCounterPrefab.h"
#include "boot/prefabs/MainMenuPrefab.h"
#include "boot/prefabs/ResultsPrefab.h"
#include "boot/prefabs/Theme.h"
#include "boot/prefabs/WinPrefab.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "presentation/plant/DanceTempo.h"
#include "presentation/plant/PlantController.h"
#include "presentation/plant/PlantDancingAnimationController.h"
#include "services/AnalyticsManager.h"
#include "ui/screens/GemIcon.h"
#include "ui/screens/LoadingUI.h"
#include "ui/screens/UIManager.h"

namespace boot {

namespace {

// A world without a plant or without its dancing controller gives null, so the coordinator can end
// up with no tempo.
presentation::DanceTempo* FindDanceTempo(const GameplayScene& world) {
    if (world.plantController == nullptr || world.plantController->_dancingController == nullptr) {
        return nullptr;
    }
    return world.plantController->_dancingController->GetComponent<presentation::DanceTempo>();
}

void BuildPreloadScene(engine::Runtime& runtime, const GameSceneDevices& devices) {
    const prefabs::Theme theme;
    ui::LoadingUI& loading = BuildLoadingUI(runtime, theme, devices.loading);
    engine::GameObject& object = runtime.CreateObject("PreloadController");
    auto& preload = object.AddComponent<PreloadController>();
    // Has to be the name RegisterGameScenes registers the gameplay scene under, or the preload
    // step asks for a scene nobody built.
    preload._gameplaySceneName = kGameplaySceneName;
    preload._loadingUI = &loading;
}

void BuildGameplaySceneObjects(engine::Runtime& runtime, const GameSceneDevices& devices) {
    GameplaySceneParts parts;
    GameplaySceneSettings settings;
    settings.animatorControllers = devices.animators;
    settings.haptics = devices.haptics;
    parts.world = BuildGameplayScene(runtime, settings);
    // Runs before BuildGameplayScreen is given the same world. Calling an empty std::function
    // throws, hence the test.
    if (devices.dressWorld) {
        devices.dressWorld(parts.world, settings);
    }
    const prefabs::Theme theme;

    engine::GameObject& uiRoot = runtime.CreateObject("UI");
    engine::Transform* under = &uiRoot.GetTransform();
    parts.screen = prefabs::BuildGameplayScreen(runtime, parts.world, settings, theme);
    parts.screen.root->GetTransform().SetParent(under, false);
    parts.screen.root->SetActive(false);
    parts.countdown = &BuildInitialCountDown(runtime, under);
    // The gameplay scene's own loading panel; the coordinator never shows it itself.
    parts.loadingUI = &BuildLoadingUI(runtime, theme, devices.loading, under);

    prefabs::MainMenuSettings menuSettings;
    if (devices.catalogue != nullptr) {
        // Each entry is dereferenced and copied, so the catalogue must hold no null difficulty.
        for (const auto& difficult : devices.catalogue->difficulties) {
            menuSettings.difficulties.push_back(*difficult);
        }
    }
    // Without a catalogue, or with one that lists no difficulties, the menu still gets one entry
    // to choose.
    if (menuSettings.difficulties.empty()) {
        menuSettings.difficulties.push_back({"Normal", 1, 1.0f});
    }
    menuSettings.haptics = devices.haptics;
    parts.menu = prefabs::BuildMainMenu(runtime, menuSettings, theme);
    parts.menu.root->GetTransform().SetParent(under, false);
    parts.results = prefabs::BuildResultsScreen(runtime, theme);
    parts.results.root->GetTransform().SetParent(under, false);
    parts.gemsCounter = prefabs::BuildGemsCounter(runtime, theme);
    parts.gemsCounter.root->GetTransform().SetParent(under, false);
    // The gem counter has to be built before this, because its icon is the target the reward gems
    // fly to.
    parts.win = prefabs::BuildWinScreen(runtime, parts.gemsCounter.icon->GetTransform(), theme);
    parts.win.root->GetTransform().SetParent(under, false);

    auto& coordinator = uiRoot.AddComponent<ui::UIManager>();
    coordinator._gameManager = parts.world.gameManager;
    coordinator._hapticsController = parts.world.haptics;
    coordinator._danceTempo = FindDanceTempo(parts.world);
    parts.uiManager = &coordinator;

    engine::GameObject& loaderObject = runtime.CreateObject("DataLoader");
    // gameServices is dereferenced with no test, so it must be set before registration; saveSystem
    // is passed on as a pointer and may be null.
    auto& loader = loaderObject.AddComponent<DataLoader>(devices.saveSystem, *devices.gameServices);
    loader._UIManager = &coordinator;
    if (devices.catalogue != nullptr) {
        loader._songs = devices.catalogue->songs;
        loader._TutorialSong = devices.catalogue->tutorialSong;
        loader._initialAvaiableSongs = devices.catalogue->initialAvailableSongs;
    }
    parts.dataLoader = &loader;

    // With no analytics SDK there is no manager, and parts.analytics stays null for the built
    // callback to handle.
    if (devices.analytics != nullptr) {
        engine::GameObject& analyticsObject = runtime.CreateObject("AnalyticsManager");
        parts.analytics =
            &analyticsObject.AddComponent<services::AnalyticsManager>(*devices.analytics);
    }
    // parts is a local, so a callback that needs the record later must copy it.
    if (devices.built) {
        devices.built(parts);
    }
}

}  // namespace

void RegisterGameScenes(engine::Runtime& runtime, const GameSceneDevices& devices) {
    // The runtime is captured by reference and must outlive the registered builders; the devices
    // are copied because the builder can run after the caller's struct is gone.
    runtime.Scenes().RegisterScene(kPreloadSceneName, [&runtime, devices](engine::Scene&) {
        BuildPreloadScene(runtime, devices);
    });
    runtime.Scenes().RegisterScene(kGameplaySceneName, [&runtime, devices](engine::Scene&) {
        BuildGameplaySceneObjects(runtime, devices);
    });
}

}  // namespace boot
