#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/InlineFunction.h"
#include "engine/loop/Routine.h"

// Names a component class for Component::TypeName; write it in the class's public part:
//   class GemsUI : public UIPanel { public: ENGINE_COMPONENT_NAME(GemsUI) ... };
// A class derived from a named one names itself again, or it answers with its base's name.
#define ENGINE_COMPONENT_NAME(Type)                            \
    [[nodiscard]] std::string_view TypeName() const override { \
        return #Type;                                          \
    }

namespace engine {

class BoxCollider;
class GameObject;
class Runtime;
class Transform;

// Base of every behaviour attached to a GameObject.
// This class is responsible for: the lifecycle calls the runtime makes, in this order — Awake once
// when first active, OnEnable/OnDisable on every activation change, Start once before the first
// Update, Update/LateUpdate/FixedUpdate each frame while active and enabled, trigger contacts,
// application pause/quit, OnDestroy — and for the routines and delayed calls it owns.
// Per-frame calls are opt-in: the runtime visits a component each frame only for the ones its
// type overrides (seen when it is added), so one that only reacts to events costs nothing.
class Component {
public:
    explicit Component(GameObject& owner) : _owner(owner) {}
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(BoxCollider& /*other*/) {}
    virtual void OnTriggerExit(BoxCollider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // The class's name, for tools that find components by type at run time (a UI script waits
    // for "GameplayUIController"); empty unless the class names itself with
    // ENGINE_COMPONENT_NAME.
    [[nodiscard]] virtual std::string_view TypeName() const { return {}; }

    [[nodiscard]] GameObject& GetGameObject() const { return _owner; }
    [[nodiscard]] Transform& GetTransform() const;
    [[nodiscard]] Runtime& GetRuntime() const;
    template <typename T>
    [[nodiscard]] T* GetComponent() const;

    // A disabled component gets no Update and no OnEnable until enabled again.
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsEnabled() const { return _enabled; }
    // True between OnEnable and OnDisable: the object is active in the hierarchy and this enabled.
    [[nodiscard]] bool IsActiveAndEnabled() const { return _running; }

    // Runs the routine's first step now; further steps follow the frame loop. Does nothing and
    // returns an empty handle when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls fn after delaySeconds of game time (then every repeatSeconds if > 0).
    InvokeHandle Invoke(InlineFunction<void()> fn, float delaySeconds);
    InvokeHandle InvokeRepeating(InlineFunction<void()> fn, float delaySeconds,
                                 float repeatSeconds);
    void CancelInvoke(InvokeHandle handle);
    void CancelInvoke();
    [[nodiscard]] bool IsInvoking() const;

private:
    friend class GameObject;
    friend class Runtime;

    GameObject& _owner;
    std::uint64_t _creationIndex = 0;  // orders Start and the per-frame calls
    std::uint8_t _frameCalls = 0;      // detail::FrameCall bits
    bool _enabled = true;
    bool _running = false;
    bool _awoken = false;
    bool _started = false;
    bool _awaitingStart = false;  // in the runtime's start queue
    bool _awaitingConstruction = false;
    bool _destroyed = false;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
    return _owner.GetComponent<T>();
}
}  // namespace engine
