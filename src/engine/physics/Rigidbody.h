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

    // The velocity the last physics step moved this body by, zero until one moves it after it
    // is enabled: what winds its position back to a moment inside the frame that moved it.
    [[nodiscard]] Vector3 SteppedVelocity() const { return _steppedVelocity; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    Vector3 _steppedVelocity{};
};

}  // namespace engine
