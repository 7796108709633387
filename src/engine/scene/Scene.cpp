/*
 * Holds the owning list of a scene's objects and moves objects between scenes. Release takes one
 * object out of the list and Adopt puts it, with its subtree, into another, so ownership passes
 * through a unique_ptr. Parents and children sit side by side in the same flat list; the hierarchy
 * exists only in their Transforms.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

Scene::~Scene() = default;

// Returns a separate list, so a caller can destroy the roots while looping over it.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : _objects) {
        if (o->Parent() == nullptr) {
            roots.push_back(o.get());
        }
    }
    return roots;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : _objects) {
        if (o->Name() == name) {
            return o.get();
        }
    }
    return nullptr;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->_scene = this;
    GameObject& o = *object;
    _objects.push_back(std::move(object));
    for (Transform* child : o.GetTransform().Children()) {
        GameObject& c = child->GetGameObject();
        // Children still listed in the old scene follow their parent, and the recursion takes
        // their own children too. A child already here is skipped with everything below it.
        if (c._scene != this) {
            Adopt(c._scene->Release(c));
        }
    }
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    auto it = std::find_if(_objects.begin(), _objects.end(),
                           [&](const auto& o) { return o.get() == &object; });
    if (it == _objects.end()) {
        return nullptr;
    }
    // Moved out first, so erase removes an empty pointer instead of destroying the object. The
    // object's _scene still names this scene until Adopt changes it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    _objects.erase(it);
    return owned;
}

}  // namespace engine
