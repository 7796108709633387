/*
 * Registers the body with Physics while enabled, clearing the stepped velocity on each enable.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/loop/Runtime.h"

namespace engine {

void Rigidbody::OnEnable() {
    _steppedVelocity = Vector3{};
    GetRuntime().GetPhysics().Add(*this);
}
void Rigidbody::OnDisable() {
    GetRuntime().GetPhysics().Remove(*this);
}

}  // namespace engine
