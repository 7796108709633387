/*
 * Computes a box collider's world bounds, finds the active body on its object, and keeps the
 * collider registered with Physics while it is enabled.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Bounds BoxCollider::WorldBounds() const {
    const Transform& t = GetTransform();
    Vector3 scale = t.LossyScale();
    Vector3 c = t.Position() + Scale(center, scale);
    Vector3 half = Scale(size, scale) * 0.5f;
    // A negative scale would otherwise swap min and max: size 1 at scale -2 gives a half of -1,
    // made 1 here.
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    return {c - half, c + half};
}

Rigidbody* BoxCollider::AttachedRigidbody() const {
    Rigidbody* body = GetComponent<Rigidbody>();
    return body != nullptr && body->IsActiveAndEnabled() ? body : nullptr;
}

void BoxCollider::OnEnable() {
    GetRuntime().GetPhysics().Add(*this);
}
void BoxCollider::OnDisable() {
    GetRuntime().GetPhysics().Remove(*this);
}

}  // namespace engine
