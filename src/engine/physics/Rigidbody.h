#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Moves its object by velocity (world units per second) in every physics step. No gravity,
// no collision response: the game only needs kinematic motion and trigger contacts.
class Rigidbody : public Component {
public:
    using Component::Component;

    Vector3 velocity{};
    bool isKinematic = false;  // kinematic bodies are not moved by their velocity

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
