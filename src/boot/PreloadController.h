#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/loop/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"

namespace ui {
class LoadingUI;
}

namespace boot {

// The preload scene's one job: show the loading screen, load the gameplay scene next to it in
// the background, fade the loading screen out once both its bar is full and the scene is
// loaded, then unload the preload scene (and itself with it).
class PreloadController : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(PreloadController)

    static constexpr const char* kDefaultGameplayScene = "SCE_TEST_Gameplay";
    static constexpr float kLoadDelaySeconds = 0.2f;

    using Component::Component;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    std::string _gameplaySceneName = kDefaultGameplayScene;
    ui::LoadingUI* _loadingUI = nullptr;
    bool _UILoadFinished = false;
    bool _gameplaySceneLoaded = false;
    bool _loadingUIFadingOut = false;

private:
    engine::Routine LoadGameplayScene();
    void UILoadFinished();
    void UIFadeOutCompleted();
    void NewSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    void FadeOutUI();

    std::shared_ptr<engine::AsyncOperation> _unloading;
    // Connections rather than member subscriptions: the loading screen is an object of the same
    // scene and may be destroyed first when the scene goes.
    engine::ScopedConnection _onLoadFinished, _onFadeOutCompleted, _onSceneLoaded;
};

}  // namespace boot
