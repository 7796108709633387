/*
 * Runs the hand-over from the loading screen to the gameplay scene. Two flags, one set by the
 * loading screen and one by the scene manager, may arrive in either order, and Update starts the
 * fade when both are set. The end of the fade unloads the active scene.
 */
#include "boot/PreloadController.h"

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "ui/screens/LoadingUI.h"

namespace boot {

void PreloadController::Awake() {
    _UILoadFinished = false;
    _gameplaySceneLoaded = false;
    if (_loadingUI != nullptr) {
        _loadingUI->Show();
        _onLoadFinished = _loadingUI->OnLoadFinished.Connect([this] { UILoadFinished(); });
        _onFadeOutCompleted =
            _loadingUI->OnFadeOutCompleted.Connect([this] { UIFadeOutCompleted(); });
    } else {
        // Nothing to wait for: the gameplay scene is shown as soon as it is there.
        _UILoadFinished = true;
    }
    // Connected in Awake, before Start launches the load, so the event cannot come too early to be
    // heard.
    _onSceneLoaded = GetRuntime().Scenes().sceneLoaded.Connect(
        [this](engine::Scene& scene, engine::LoadSceneMode mode) { NewSceneLoaded(scene, mode); });
}

void PreloadController::Start() {
    StartRoutine(LoadGameplayScene());
}

engine::Routine PreloadController::LoadGameplayScene() {
    co_await engine::WaitSeconds{kLoadDelaySeconds};
    // After a failed load _gameplaySceneLoaded stays false, so Update never starts the fade.
    if (GetRuntime().Scenes().LoadSceneAsync(_gameplaySceneName, engine::LoadSceneMode::Additive) ==
        nullptr) {
        engine::Log::WarningFormat("The gameplay scene '%s' cannot be loaded; the game stays here",
                                   _gameplaySceneName.c_str());
    }
}

void PreloadController::NewSceneLoaded(engine::Scene& scene, engine::LoadSceneMode /*mode*/) {
    if (&scene != &GetRuntime().Scenes().GetActiveScene()) {
        _gameplaySceneLoaded = true;
    }
}

void PreloadController::UILoadFinished() {
    _UILoadFinished = true;
}

void PreloadController::Update() {
    // The first flag limits the fade to one start, as the other two stay true on later frames.
    if (!_loadingUIFadingOut && _gameplaySceneLoaded && _UILoadFinished) {
        _loadingUIFadingOut = true;
        FadeOutUI();
    }
}

void PreloadController::FadeOutUI() {
    if (_loadingUI == nullptr) {
        UIFadeOutCompleted();
        return;
    }
    _loadingUI->FadeOut();
}

void PreloadController::UIFadeOutCompleted() {
    engine::SceneManager& scenes = GetRuntime().Scenes();
    // Relies on the preload scene still being the active one after the additive load.
    _unloading = scenes.UnloadSceneAsync(scenes.GetActiveScene().Name());
}

void PreloadController::OnDestroy() {
    _onLoadFinished.Release();
    _onFadeOutCompleted.Release();
    _onSceneLoaded.Release();
}

}  // namespace boot
