#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Scene.h"

namespace engine {

class Runtime;

enum class LoadSceneMode { Single, Additive };

// A background load or unload; done at the end of a later frame.
class AsyncOperation {
public:
    [[nodiscard]] bool IsDone() const { return _done; }
    [[nodiscard]] const std::string& SceneName() const { return _sceneName; }
    Event<AsyncOperation&> completed;

private:
    friend class SceneManager;
    std::string _sceneName;
    LoadSceneMode _mode = LoadSceneMode::Additive;
    bool _unload = false;
    bool _done = false;
    std::int64_t _requestedFrame = 0;
};

// Scenes made by registered builders, loaded by name at once or in the background.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Runtime& runtime);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void RegisterScene(std::string name, Builder builder);
    [[nodiscard]] bool IsRegistered(const std::string& name) const;

    // Loads now; nullptr (and a warning) for an unknown name.
    Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the end of a later frame; nullptr for an unknown name.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                   LoadSceneMode mode = LoadSceneMode::Additive);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    // The scene new objects go to; an empty "Untitled" scene when none is loaded.
    [[nodiscard]] Scene& GetActiveScene();
    void SetActiveScene(Scene& scene) { _active = &scene; }
    [[nodiscard]] Scene* GetSceneByName(const std::string& name) const;
    [[nodiscard]] std::size_t SceneCount() const { return _scenes.size(); }
    [[nodiscard]] Scene& PersistentScene() const { return *_persistent; }

    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<const std::string&> sceneUnloaded;

    // Frame loop: completes the background operations requested in earlier frames.
    void CompletePending();
    // Destroys every scene's objects; used when the runtime shuts down.
    void UnloadAll();

private:
    Scene* LoadNow(const std::string& name, LoadSceneMode mode);
    void UnloadNow(Scene& scene);

    Runtime& _runtime;
    std::unordered_map<std::string, Builder> _builders;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _persistentOwner;
    Scene* _persistent = nullptr;
    Scene* _active = nullptr;
    std::vector<std::shared_ptr<AsyncOperation>> _operations;
};

}  // namespace engine
