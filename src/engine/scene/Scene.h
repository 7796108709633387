#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A named set of objects loaded and unloaded together. The scene owns its objects.
class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] const std::string& Name() const { return _name; }
    [[nodiscard]] bool IsLoaded() const { return _loaded; }
    // Objects without a parent, in creation order.
    [[nodiscard]] std::vector<GameObject*> RootObjects() const;
    [[nodiscard]] std::size_t ObjectCount() const { return _objects.size(); }
    // First object with that name anywhere in the scene, or nullptr.
    [[nodiscard]] GameObject* Find(std::string_view name) const;

private:
    friend class Runtime;
    friend class SceneManager;
    friend class GameObject;

    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject& object);

    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _objects;
    bool _loaded = true;
};

}  // namespace engine
