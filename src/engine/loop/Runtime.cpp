#include "engine/loop/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/fx/EffectSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UISystem.h"
#include "engine/view/Camera.h"

namespace engine {

Runtime::Runtime()
    : _tweens(std::make_unique<TweenManager>()),
      _ui(std::make_unique<UISystem>(*this)),
      _animators(std::make_unique<AnimatorSystem>()),
      _effects(std::make_unique<EffectSystem>()),
      _scenes(std::make_unique<SceneManager>(*this)) {}

Runtime::~Runtime() {
    // Every component hears OnDisable/OnDestroy while all objects still exist, so the
    // subscriptions they release point at live objects.
    _scenes->UnloadAll();
    _tweens.reset();
}

// The frame, in its one order. Every test and the simulator rely on this sequence.
void Runtime::Tick(float dtSeconds) {
    // 1. Time and the audio clock.
    _time._deltaSeconds = dtSeconds;
    _time._sinceStartSeconds += dtSeconds;
    ++_time._frameCount;
    _routines.SetClock(_time._sinceStartSeconds, _time._frameCount);
    _audio.BeginFrame(dtSeconds);

    // 2. Physics on the frame's own duration, split so no step is longer than the maximum.
    const int steps = std::max(1, static_cast<int>(std::ceil(dtSeconds / _maxPhysicsStepSeconds)));
    const float stepSeconds = dtSeconds / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        _time._fixedDeltaSeconds = stepSeconds;
        RunFixedUpdate();
        _physics.Step(stepSeconds);
    }

    // 3. Input, then UI layout and clicks (widgets hear them before any Update).
    _input.BeginFrame();
    _ui->ProcessInput(_input);

    // 4. Start, then Update.
    RunStart();
    RunUpdate();

    // 5. Routines waiting a frame or seconds; delayed calls.
    _routines.ResumeTimed();

    // 6. Tweens, then animators and particle effects.
    _tweens->Advance(dtSeconds);
    _animators->Advance(dtSeconds);
    _effects->Advance(dtSeconds);

    // 7. LateUpdate.
    RunLateUpdate();

    // 8. Render, with screen-sized targets at the screen's size.
    FitRenderTexturesToScreen();
    if (_renderer != nullptr) {
        _renderer->Render(*this);
    }

    // 9. End-of-frame routines.
    _routines.ResumeEndOfFrame();

    // 10. Deferred destroys, then background scene loads and unloads.
    FlushDestroyed();
    _scenes->CompletePending();
}

namespace {

// Nulls the component's slot (searched from the back: young objects die first); the lists are
// compacted at the end of the frame, so that a visit in progress keeps its indices.
void VoidSlot(std::vector<Component*>& list, const Component* c) {
    auto it = std::find(list.rbegin(), list.rend(), c);
    if (it != list.rend()) {
        *it = nullptr;
    }
}

}  // namespace

void Runtime::RunFixedUpdate() {
    const std::size_t count = _fixedUpdates.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _fixedUpdates[i];
        if (c != nullptr && c->_running) {
            c->FixedUpdate();
        }
    }
}

// Walks the enabled, unstarted components in creation order, as a walk over every component
// would: one enabled during the walk starts now if the walk has not passed it, else next frame;
// one created during the walk starts next frame.
void Runtime::RunStart() {
    if (_startQueue.empty()) {
        return;
    }
    const std::uint64_t createdBefore = _nextCreationIndex;
    std::uint64_t next = 0;  // the walk has passed every creation index below this
    const auto createdEarlier = [](const Component* a, const Component* b) {
        if (a == nullptr || b == nullptr) {
            return a == nullptr && b != nullptr;  // emptied slots first
        }
        return a->_creationIndex < b->_creationIndex;
    };
    std::sort(_startQueue.begin(), _startQueue.end(), createdEarlier);
    std::size_t sorted = _startQueue.size();
    for (std::size_t i = 0; i < _startQueue.size(); ++i) {
        if (_startQueue.size() != sorted) {
            // A Start enabled more: merge them into the part of the walk still ahead.
            std::sort(_startQueue.begin() + static_cast<std::ptrdiff_t>(i), _startQueue.end(),
                      createdEarlier);
            sorted = _startQueue.size();
        }
        Component* c = _startQueue[i];
        if (c == nullptr || c->_creationIndex < next || c->_creationIndex >= createdBefore) {
            continue;
        }
        next = c->_creationIndex + 1;
        if (c->_running && !c->_started) {
            c->_started = true;
            c->Start();
        }
    }
    std::erase_if(_startQueue, [](Component* c) {
        if (c == nullptr) {
            return true;
        }
        const bool waits = c->_running && !c->_started;
        c->_awaitingStart = waits;
        return !waits;
    });
}

void Runtime::RunUpdate() {
    const std::size_t count = _updates.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updates[i];
        if (c != nullptr && c->_running && c->_started) {
            c->Update();
        }
    }
}

void Runtime::RunLateUpdate() {
    const std::size_t count = _lateUpdates.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _lateUpdates[i];
        if (c != nullptr && c->_running && c->_started) {
            c->LateUpdate();
        }
    }
}

void Runtime::FitRenderTexturesToScreen() {
    for (Camera* camera : _cameras) {
        RenderTexture* target = camera->targetTexture;
        if (target != nullptr && target->followsScreen &&
            (target->Width() != _screen.Width() || target->Height() != _screen.Height())) {
            target->Resize(_screen.Width(), _screen.Height());
        }
    }
}

Runtime::FrameVisits Runtime::PerFrameVisits() const {
    auto live = [](const std::vector<Component*>& list) {
        return static_cast<std::size_t>(list.size() -
                                        std::count(list.begin(), list.end(), nullptr));
    };
    return {live(_updates), live(_lateUpdates), live(_fixedUpdates)};
}

Camera* Runtime::MainCamera() const {
    for (Camera* camera : _cameras) {
        if (camera->isMain) {
            return camera;
        }
    }
    return nullptr;
}

GameObject& Runtime::CreateObject(std::string name, Transform* parent) {
    Scene& scene =
        parent != nullptr ? parent->GetGameObject().GetScene() : _scenes->GetActiveScene();
    auto object = std::make_unique<GameObject>(*this, scene, std::move(name));
    GameObject& ref = *object;
    scene.Adopt(std::move(object));
    if (parent != nullptr) {
        ref.GetTransform().SetParent(parent, false);
    }
    return ref;
}

GameObject& Runtime::Instantiate(const Prefab& prefab, Transform* parent) {
    BeginConstruction();
    GameObject& root = CreateObject(prefab.name, parent);
    if (prefab.build) {
        prefab.build(root);
    }
    EndConstruction();
    return root;
}

GameObject& Runtime::Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                                 Transform* parent) {
    BeginConstruction();
    GameObject& root = CreateObject(prefab.name, parent);
    if (prefab.build) {
        prefab.build(root);
    }
    root.GetTransform().SetPosition(position);
    root.GetTransform().SetRotation(rotation);
    EndConstruction();
    return root;
}

void Runtime::EndConstruction() {
    if (--_constructionDepth > 0) {
        return;
    }
    // Activation may construct more objects; those are handled by their own bracket.
    std::vector<Component*> pending;
    pending.swap(_awaitingConstruction);
    for (Component* c : pending) {
        c->_awaitingConstruction = false;
    }
    for (Component* c : pending) {
        if (!c->_destroyed && c->_owner.ActiveInHierarchy()) {
            Activate(*c);
        }
    }
}

void Runtime::RegisterComponent(Component& component) {
    component._creationIndex = _nextCreationIndex++;
    _components.push_back(&component);
    if ((component._frameCalls & detail::kUpdate) != 0) {
        _updates.push_back(&component);
    }
    if ((component._frameCalls & detail::kLateUpdate) != 0) {
        _lateUpdates.push_back(&component);
    }
    if ((component._frameCalls & detail::kFixedUpdate) != 0) {
        _fixedUpdates.push_back(&component);
    }
    if (_constructionDepth > 0) {
        component._awaitingConstruction = true;
        _awaitingConstruction.push_back(&component);
    } else if (component._owner.ActiveInHierarchy()) {
        Activate(component);
    }
}

void Runtime::Activate(Component& c) {
    if (c._awaitingConstruction || c._destroyed) {
        return;
    }
    if (!c._awoken) {
        c._awoken = true;
        c.Awake();
        // Awake may have deactivated the object or disabled the component.
        if (!c._owner.ActiveInHierarchy()) {
            return;
        }
    }
    if (c._enabled && !c._running) {
        c._running = true;
        if (!c._started && !c._awaitingStart) {
            c._awaitingStart = true;
            _startQueue.push_back(&c);
        }
        c.OnEnable();
    }
}

void Runtime::Deactivate(Component& c) {
    if (c._running) {
        c._running = false;
        c.OnDisable();
    }
    // Deactivating an object stops its routines; delayed calls go on until cancelled.
    _routines.StopAll(c);
}

void Runtime::Destroy(GameObject& object) {
    if (object._destroyPending) {
        return;
    }
    object._destroyPending = true;
    _destroyQueue.push_back(&object);
}

void Runtime::FlushDestroyed() {
    // By index: OnDestroy handlers may queue more, and DestroyNow voids entries it has taken.
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) {
        if (GameObject* object = _destroyQueue[i]) {
            DestroyNow(*object);
        }
    }
    _destroyQueue.clear();
    if (_componentsHaveHoles) {
        std::erase(_components, nullptr);
        std::erase(_updates, nullptr);
        std::erase(_lateUpdates, nullptr);
        std::erase(_fixedUpdates, nullptr);
        _componentsHaveHoles = false;
    }
}

void Runtime::DestroyNow(GameObject& object) {
    // Marked first, so its OnDisable can tell a destroy (children gone) from a deactivation.
    object._destroyPending = true;
    // Children first, so a parent's OnDestroy sees its children already gone.
    while (object.GetTransform().ChildCount() > 0) {
        DestroyNow(
            object.GetTransform().GetChild(object.GetTransform().ChildCount() - 1).GetGameObject());
    }
    for (auto& c : object._components) {
        if (c->_running) {
            c->_running = false;
            c->OnDisable();
        }
        _routines.StopAll(*c);
        _routines.CancelInvokes(*c);
        if (c->_awoken && !c->_destroyed) {
            c->OnDestroy();
        }
        c->_destroyed = true;
        VoidSlot(_components, c.get());
        if ((c->_frameCalls & detail::kUpdate) != 0) {
            VoidSlot(_updates, c.get());
        }
        if ((c->_frameCalls & detail::kLateUpdate) != 0) {
            VoidSlot(_lateUpdates, c.get());
        }
        if ((c->_frameCalls & detail::kFixedUpdate) != 0) {
            VoidSlot(_fixedUpdates, c.get());
        }
        if (c->_awaitingStart) {
            VoidSlot(_startQueue, c.get());
        }
        _componentsHaveHoles = true;
        std::erase(_awaitingConstruction, c.get());
    }
    // Tweens of a destroyed object would write to freed memory.
    _tweens->HandleObjectDestroyed(object);
    _animators->HandleObjectDestroyed(object);
    // Queued destroys of this object are void from here on.
    std::replace(_destroyQueue.begin(), _destroyQueue.end(), &object,
                 static_cast<GameObject*>(nullptr));
    object.GetTransform().Detach();
    std::unique_ptr<GameObject> owned = object._scene->Release(object);
    // `owned` frees the object here.
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    if (object.Parent() != nullptr || &object.GetScene() == &_scenes->PersistentScene()) {
        return;
    }
    _scenes->PersistentScene().Adopt(object._scene->Release(object));
}

void Runtime::SendApplicationPause(bool paused) {
    const std::size_t count = _components.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* c = _components[i]; c != nullptr && c->_awoken) {
            c->OnApplicationPause(paused);
        }
    }
}

void Runtime::SendApplicationQuit() {
    const std::size_t count = _components.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* c = _components[i]; c != nullptr && c->_awoken) {
            c->OnApplicationQuit();
        }
    }
}

}  // namespace engine
