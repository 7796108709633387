#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Transform.h"

namespace engine {

class Component;
class Runtime;
class Scene;

namespace detail {
enum FrameCall : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

// The per-frame calls a component type overrides. One still bound to Component's empty body
// would do nothing, so the runtime never makes it: such components cost nothing per frame.
// A name that is inaccessible or overloaded in T counts as overridden.
template <typename T>
constexpr std::uint8_t FrameCallsOf() {
    std::uint8_t calls = 0;
    if constexpr (!requires {
                      { &T::Update } -> std::same_as<void (Component::*)()>;
                  }) {
        calls |= kUpdate;
    }
    if constexpr (!requires {
                      { &T::LateUpdate } -> std::same_as<void (Component::*)()>;
                  }) {
        calls |= kLateUpdate;
    }
    if constexpr (!requires {
                      { &T::FixedUpdate } -> std::same_as<void (Component::*)()>;
                  }) {
        calls |= kFixedUpdate;
    }
    return calls;
}
}  // namespace detail

// A named node of the scene: an active flag, a Transform, children and components.
// Objects are owned by their Scene and made through Runtime::CreateObject / Instantiate.
// Active in hierarchy = itself and every parent active.
class GameObject {
public:
    GameObject(Runtime& runtime, Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    [[nodiscard]] const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    void SetActive(bool active);
    [[nodiscard]] bool ActiveSelf() const { return _activeSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const { return _activeInHierarchy; }

    [[nodiscard]] Transform& GetTransform() { return _transform; }
    [[nodiscard]] const Transform& GetTransform() const { return _transform; }
    [[nodiscard]] GameObject* Parent() const;
    [[nodiscard]] Scene& GetScene() const { return *_scene; }
    [[nodiscard]] Runtime& GetRuntime() const { return _runtime; }
    [[nodiscard]] bool IsDestroyed() const { return _destroyPending; }

    // Which cameras draw the object's sprites and particles: a camera draws layer n when bit n
    // of its culling mask is set (0..31; any other layer is drawn by none).
    std::int32_t layer = 0;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto component = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *component;
        AttachComponent(std::move(component), detail::FrameCallsOf<T>());
        return ref;
    }

    template <typename T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }

    // The object's component of that type, added first when it has none.
    template <typename T>
    T& GetOrAddComponent() {
        T* found = GetComponent<T>();
        return found != nullptr ? *found : AddComponent<T>();
    }

    // Depth first, this object included; inactive objects only when asked.
    template <typename T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (Transform* child : _transform.Children()) {
            if (T* t = child->GetGameObject().template GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return;
        }
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        for (Transform* child : _transform.Children()) {
            child->GetGameObject().template GetComponentsInChildren<T>(out, includeInactive);
        }
    }

    template <typename T>
    [[nodiscard]] T* GetComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->Parent()) {
            if (T* t = o->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const {
        return _components;
    }

private:
    friend class Transform;
    friend class Runtime;
    friend class Scene;

    void AttachComponent(std::unique_ptr<Component> component, std::uint8_t frameCalls);
    void HandleParentChanged();
    // Brings activeInHierarchy up to date for this subtree and runs the enable/disable calls.
    void RefreshActive();

    Runtime& _runtime;
    Scene* _scene;
    std::string _name;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyPending = false;
};

}  // namespace engine
