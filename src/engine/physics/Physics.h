#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

class Rigidbody;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    [[nodiscard]] Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Vector3 point;
    float distance = 0.0f;
};

// Axis-aligned boxes, bodies that move with a set velocity, and trigger contacts.
// This class is responsible for: moving bodies each step, reporting a contact between a trigger
// and a collider whose object has a body once when it begins and once when it ends (to the
// components of both objects), and ray casts. A collider that is deactivated or destroyed drops
// its contacts silently; when it returns its contacts start fresh.
class Physics {
public:
    Physics();

    // One step of dtSeconds: move every active body, then report contact changes.
    void Step(float dtSeconds);

    // Nearest hit of a non-trigger collider along the ray, within maxDistance. With
    // secondsBeforeStep, every body's collider is taken back along the velocity of the last step
    // by that long: the scene as it stood at a moment inside the frame's motion.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                 double secondsBeforeStep = 0.0) const;
    // A collider's world box wound back like Raycast's.
    [[nodiscard]] static Bounds RewoundBounds(const BoxCollider& collider,
                                              double secondsBeforeStep);

    // Colliders and bodies register while active and enabled.
    void Add(BoxCollider& collider);
    void Remove(BoxCollider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    [[nodiscard]] std::size_t ContactCount() const { return _contacts.size(); }

private:
    struct Contact {
        BoxCollider* trigger;
        BoxCollider* other;
        std::uint32_t stamp;
    };

    void ReportContacts();

    std::vector<BoxCollider*> _colliders;
    std::vector<Rigidbody*> _bodies;
    std::vector<Contact> _contacts;
    std::vector<Contact> _ended;
    std::uint32_t _stamp = 0;
};

}  // namespace engine
