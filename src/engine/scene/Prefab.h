#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

// An object template: a name and a builder that dresses a fresh root object (components,
// children, authored settings). Runtime::Instantiate runs Awake for the whole new tree only
// after the builder returns, so components may look each other up in Awake.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;

    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
