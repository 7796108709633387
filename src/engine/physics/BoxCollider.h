#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

struct Bounds {
    Vector3 min;
    Vector3 max;
    [[nodiscard]] Vector3 Center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vector3 Size() const { return max - min; }
    [[nodiscard]] bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    [[nodiscard]] bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
};

// An axis-aligned box around the object's world position: centre offset and size in local units,
// scaled by the object's world scale. Rotation is ignored.
class BoxCollider : public Component {
public:
    using Component::Component;

    Vector3 center{};
    Vector3 size = Vector3::One();
    bool isTrigger = false;

    [[nodiscard]] Bounds WorldBounds() const;
    // The body on this collider's object, if any.
    [[nodiscard]] Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
