#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/loop/RoutineScheduler.h"
#include "engine/loop/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneManager.h"
#include "engine/view/Screen.h"

namespace engine {

class AnimatorSystem;
class Camera;
class EffectSystem;
class Component;
class SpriteRenderer;
class TweenManager;
class UISystem;
class GameObject;
class Transform;

// Draws a frame; the desktop renderer implements it, headless runs have none.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void Render(Runtime& runtime) = 0;
};

// One game instance: scenes, objects, time, physics, input, audio and routines.
// This class is responsible for: the frame loop (Tick), the lifecycle calls of every component,
// deferred destruction at the end of the frame, and the application pause/quit notifications.
// Nothing here reads the OS clock: the platform passes each frame's duration in.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs one frame of dtSeconds of game time.
    void Tick(float dtSeconds);

    [[nodiscard]] const Time& GetTime() const { return _time; }
    [[nodiscard]] SceneManager& Scenes() { return *_scenes; }
    [[nodiscard]] Physics& GetPhysics() { return _physics; }
    [[nodiscard]] Input& GetInput() { return _input; }
    [[nodiscard]] Screen& GetScreen() { return _screen; }
    [[nodiscard]] AudioSystem& GetAudio() { return _audio; }
    [[nodiscard]] Random& GetRandom() { return _random; }
    [[nodiscard]] RoutineScheduler& Routines() { return _routines; }
    [[nodiscard]] TweenManager& Tweens() { return *_tweens; }
    [[nodiscard]] UISystem& UI() { return *_ui; }
    [[nodiscard]] AnimatorSystem& Animators() { return *_animators; }
    [[nodiscard]] EffectSystem& Effects() { return *_effects; }
    // The first enabled camera marked main, or nullptr.
    [[nodiscard]] Camera* MainCamera() const;
    [[nodiscard]] const std::vector<Camera*>& Cameras() const { return _cameras; }
    // Every enabled sprite of the world, in the order they were enabled.
    [[nodiscard]] const std::vector<SpriteRenderer*>& Sprites() const { return _sprites; }

    // How many components a frame visits for each per-frame call: only those whose type
    // overrides it, enabled or not.
    struct FrameVisits {
        std::size_t update = 0;
        std::size_t lateUpdate = 0;
        std::size_t fixedUpdate = 0;
    };
    [[nodiscard]] FrameVisits PerFrameVisits() const;

    void SetRenderer(FrameRenderer* renderer) { _renderer = renderer; }

    // A new empty object in the parent's scene (or the active scene).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // A fresh copy of the template; Awake runs for the whole tree after the builder.
    GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    GameObject& Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // Destroyed at the end of the frame: OnDisable, then OnDestroy, for the whole subtree.
    void Destroy(GameObject& object);
    void Destroy(GameObject* object) {
        if (object != nullptr) {
            Destroy(*object);
        }
    }
    // Moves a root object (and its tree) into the scene that survives every load.
    void DontDestroyOnLoad(GameObject& object);

    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Brackets making several objects whose Awake must wait until all exist.
    void BeginConstruction() { ++_constructionDepth; }
    void EndConstruction();

private:
    friend class Component;
    friend class GameObject;
    friend class SceneManager;
    friend class Camera;
    friend class SpriteRenderer;

    void RegisterComponent(Component& component);
    void Activate(Component& component);    // Awake once, then OnEnable if enabled
    void Deactivate(Component& component);  // OnDisable if running; stops its routines
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void RunFixedUpdate();
    void FitRenderTexturesToScreen();
    void FlushDestroyed();
    void DestroyNow(GameObject& object);

    Time _time;
    Random _random;
    RoutineScheduler _routines;
    Physics _physics;
    Input _input;
    Screen _screen;
    AudioSystem _audio;
    std::unique_ptr<TweenManager> _tweens;
    std::unique_ptr<UISystem> _ui;
    std::unique_ptr<AnimatorSystem> _animators;
    std::unique_ptr<EffectSystem> _effects;
    std::unique_ptr<SceneManager> _scenes;
    FrameRenderer* _renderer = nullptr;

    // Creation order; a destroyed component leaves a null slot until the end of the frame.
    std::vector<Component*> _components;
    // The components whose type overrides each per-frame call, in creation order, so that a
    // frame visits only those with work.
    std::vector<Component*> _updates;
    std::vector<Component*> _lateUpdates;
    std::vector<Component*> _fixedUpdates;
    // Enabled since their last Start step and not started yet; sorted by creation when it runs.
    std::vector<Component*> _startQueue;
    std::uint64_t _nextCreationIndex = 0;
    bool _componentsHaveHoles = false;
    std::vector<Component*> _awaitingConstruction;
    int _constructionDepth = 0;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Camera*> _cameras;
    std::vector<SpriteRenderer*> _sprites;
    float _maxPhysicsStepSeconds = 1.0f / 60.0f;
};

}  // namespace engine
