/*
 * Keeps an object's active state, components and scene membership in step with its place in the
 * Transform tree. Turning an object on or off, or changing its parent, ends in RefreshActive,
 * which walks down the subtree and tells the runtime which components to activate or deactivate.
 * The parent link itself lives in the Transform, which calls HandleParentChanged once the new link
 * is in place.
 */
#include "engine/scene/GameObject.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/Component.h"

namespace engine {

GameObject::GameObject(Runtime& runtime, Scene& scene, std::string name)
    : _runtime(runtime), _scene(&scene), _name(std::move(name)), _transform(*this) {}

// Defined here because the header only forward-declares Component, and destroying the owned
// components needs the full type.
GameObject::~GameObject() = default;

GameObject* GameObject::Parent() const {
    Transform* p = _transform.Parent();
    return p != nullptr ? &p->GetGameObject() : nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, std::uint8_t frameCalls) {
    // The reference is taken before the pointer is moved away. Flags and ownership are set before
    // registration, so the runtime receives a component that its object already holds.
    Component& c = *component;
    c._frameCalls = frameCalls;
    _components.push_back(std::move(component));
    _runtime.RegisterComponent(c);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    RefreshActive();
}

void GameObject::HandleParentChanged() {
    GameObject* parent = Parent();
    if (parent != nullptr && parent->_scene != _scene) {
        // An object lives in the scene of its root.
        std::unique_ptr<GameObject> self = _scene->Release(*this);
        // Release hands over ownership, so the object survives the move, and Adopt brings its
        // descendants along. An object that loses its parent skips this and stays in its current
        // scene as a root.
        parent->_scene->Adopt(std::move(self));
    }
    RefreshActive();
}

void GameObject::RefreshActive() {
    GameObject* parent = Parent();
    // Reads the parent's cached flag, so a parent must be refreshed before its children; the
    // recursion below runs in that order. With _activeSelf true under an inactive parent the
    // result is false.
    bool now = _activeSelf && (parent == nullptr || parent->_activeInHierarchy);
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        for (std::size_t i = 0; i < _components.size(); ++i) {
            Component& c = *_components[i];
            if (now) {
                _runtime.Activate(c);
            } else {
                _runtime.Deactivate(c);
            }
        }
    }
    // Children copy: enable/disable handlers may re-parent.
    const std::vector<Transform*>& children = _transform.Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i]->GetGameObject().RefreshActive();
    }
}

}  // namespace engine
