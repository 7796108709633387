/*
 * Loads scenes by running registered builders and unloads them by destroying their objects, either
 * at once or through queued operations. The public load calls check the name, then LoadNow does
 * the work; the async calls only queue a request, which CompletePending later carries out through
 * the same LoadNow and UnloadNow. The active scene is shared state: it is switched to the new
 * scene while a builder runs and put back afterwards.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

namespace engine {

SceneManager::SceneManager(Runtime& runtime) : _runtime(runtime) {
    // Kept outside _scenes, so a Single load, a lookup by name and SceneCount all pass it by. Its
    // objects are destroyed here only by UnloadAll.
    _persistentOwner = std::make_unique<Scene>("DontDestroyOnLoad");
    _persistent = _persistentOwner.get();
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(std::string name, Builder builder) {
    // Registering a name again replaces its earlier builder.
    _builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) const {
    return _builders.count(name) != 0;
}

// Additive loads can give several scenes the same name; the earliest in the list wins, which also
// decides what an async unload removes.
Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (const auto& s : _scenes) {
        if (s->Name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) {
        Log::Warning("Scene '" + name + "' is not registered; register its builder first.");
        return nullptr;
    }
    return LoadNow(name, mode);
}

Scene& SceneManager::GetActiveScene() {
    if (_active == nullptr) {
        _scenes.push_back(std::make_unique<Scene>("Untitled"));
        _active = _scenes.back().get();
    }
    return *_active;
}

Scene* SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        // UnloadNow erases the scene it is given, so the list shrinks until the loop ends.
        while (!_scenes.empty()) {
            UnloadNow(*_scenes.back());
        }
    }
    Scene* previousActive = _active;
    _scenes.push_back(std::make_unique<Scene>(name));
    Scene& scene = *_scenes.back();
    // Objects made by the builder land in this scene, and Awake waits for the whole scene.
    _active = &scene;
    _runtime.BeginConstruction();
    _builders[name](scene);
    _runtime.EndConstruction();
    // With A active, an additive load of B fills B and then makes A active again. B stays active
    // only if nothing was active before. A SetActiveScene call inside the builder is overridden
    // here.
    _active = previousActive != nullptr ? previousActive : &scene;
    sceneLoaded.Raise(scene, mode);
    return &scene;
}

void SceneManager::UnloadNow(Scene& scene) {
    // Roots first; DestroyNow takes each subtree.
    for (GameObject* root : scene.RootObjects()) {
        _runtime.DestroyNow(*root);
    }
    // Copied because erasing the scene below destroys it, and the event still needs the name.
    std::string name = scene.Name();
    auto it = std::find_if(_scenes.begin(), _scenes.end(),
                           [&](const auto& s) { return s.get() == &scene; });
    if (it != _scenes.end()) {
        (*it)->_loaded = false;
        bool wasActive = _active == it->get();
        _scenes.erase(it);
        // If the active scene goes, the earliest remaining one takes over. With none left the
        // pointer is null, and GetActiveScene creates a scene on its next call.
        if (wasActive) {
            _active = _scenes.empty() ? nullptr : _scenes.front().get();
        }
    }
    sceneUnloaded.Raise(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name,
                                                             LoadSceneMode mode) {
    if (!IsRegistered(name)) {
        Log::Warning("Scene '" + name + "' is not registered; register its builder first.");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->_sceneName = name;
    op->_mode = mode;
    op->_requestedFrame = _runtime.GetTime().FrameCount();
    _operations.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    if (GetSceneByName(name) == nullptr) {
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->_sceneName = name;
    op->_unload = true;
    op->_requestedFrame = _runtime.GetTime().FrameCount();
    _operations.push_back(op);
    return op;
}

void SceneManager::CompletePending() {
    const std::int64_t frame = _runtime.GetTime().FrameCount();
    // Handlers may queue more operations while this runs. The count is fixed up front, and
    // indexing stays valid if the vector grows.
    const std::size_t count = _operations.size();
    for (std::size_t i = 0; i < count; ++i) {
        AsyncOperation& op = *_operations[i];
        // A request made in frame 10 is skipped in frame 10 and runs in frame 11 at the earliest.
        if (op._done || op._requestedFrame >= frame) {
            continue;
        }
        if (op._unload) {
            // The scene may have gone since the request; the operation still counts as done and
            // raises completed.
            if (Scene* scene = GetSceneByName(op._sceneName)) {
                UnloadNow(*scene);
            }
        } else {
            LoadNow(op._sceneName, op._mode);
        }
        op._done = true;
        op.completed.Raise(op);
    }
    std::erase_if(_operations, [](const auto& op) { return op->_done; });
}

// Unlike UnloadNow, this raises no sceneUnloaded event and picks no new active scene. The
// persistent scene is emptied but itself kept.
void SceneManager::UnloadAll() {
    while (!_scenes.empty()) {
        Scene& scene = *_scenes.back();
        for (GameObject* root : scene.RootObjects()) {
            _runtime.DestroyNow(*root);
        }
        _scenes.pop_back();
    }
    for (GameObject* root : _persistent->RootObjects()) {
        _runtime.DestroyNow(*root);
    }
    _active = nullptr;
}

}  // namespace engine
