/*
 * Moves bodies by their velocity, turns box overlaps into trigger enter and exit calls, and casts
 * rays against the solid boxes. Step shifts the bodies first, so contacts reflect their new
 * positions. Contacts persist between steps, and those not given the current stamp have ended. The
 * velocity recorded while moving lets Raycast and RewoundBounds place a box where it stood earlier
 * in that motion. Colliders and bodies are held as bare pointers, so they must be removed before
 * they are destroyed.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

Physics::Physics() {
    _colliders.reserve(256);
    _bodies.reserve(256);
    _contacts.reserve(256);
    _ended.reserve(64);
}

// Adding a collider twice has no effect; a duplicate would put its pairs through ReportContacts
// twice. Appending keeps the registration order that reports follow.
void Physics::Add(BoxCollider& collider) {
    if (std::find(_colliders.begin(), _colliders.end(), &collider) == _colliders.end()) {
        _colliders.push_back(&collider);
    }
}

void Physics::Remove(BoxCollider& collider) {
    std::erase(_colliders, &collider);
    // Silently: a deactivated collider's contacts end without a report.
    std::erase_if(_contacts,
                  [&](const Contact& c) { return c.trigger == &collider || c.other == &collider; });
}

void Physics::Add(Rigidbody& body) {
    if (std::find(_bodies.begin(), _bodies.end(), &body) == _bodies.end()) {
        _bodies.push_back(&body);
    }
}

void Physics::Remove(Rigidbody& body) {
    std::erase(_bodies, &body);
}

void Physics::Step(float dtSeconds) {
    for (Rigidbody* body : _bodies) {
        if (!body->isKinematic) {
            Transform& t = body->GetTransform();
            t.SetPosition(t.Position() + body->velocity * dtSeconds);
            // Kept apart from velocity, which other code may change before a rewind asks how this
            // step moved the body.
            body->_steppedVelocity = body->velocity;
        } else {
            // Zero, so a rewind leaves a kinematic body's box where it is.
            body->_steppedVelocity = Vector3{};
        }
    }
    ReportContacts();
}

namespace {
void TellObject(GameObject& object, BoxCollider& other, bool enter) {
    // Copy-free walk by index: a handler may add components.
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (!c.IsActiveAndEnabled()) {
            continue;
        }
        if (enter) {
            c.OnTriggerEnter(other);
        } else {
            c.OnTriggerExit(other);
        }
    }
}
}  // namespace

void Physics::ReportContacts() {
    ++_stamp;
    // Pairs are visited in registration order, so reports are deterministic.
    const std::size_t count = _colliders.size();
    // The count is fixed up front, so colliders registered by a handler wait for the next step;
    // the second test covers handlers that shrink the list.
    for (std::size_t ti = 0; ti < count && ti < _colliders.size(); ++ti) {
        BoxCollider* trigger = _colliders[ti];
        if (!trigger->isTrigger) {
            continue;
        }
        const Bounds tb = trigger->WorldBounds();
        for (std::size_t oi = 0; oi < count && oi < _colliders.size(); ++oi) {
            BoxCollider* other = _colliders[oi];
            if (other == trigger || other->AttachedRigidbody() == nullptr ||
                &other->GetGameObject() == &trigger->GetGameObject()) {
                continue;
            }
            // Two triggers meet once, reported by the first one registered.
            if (other->isTrigger && oi < ti && trigger->AttachedRigidbody() != nullptr) {
                // With triggers A at 0 and B at 1, both with bodies, (A, B) is handled first and
                // (B, A) stops here. If B has no body, (A, B) was rejected above, so (B, A) must
                // go through.
                continue;
            }
            if (!tb.Intersects(other->WorldBounds())) {
                continue;
            }
            auto it = std::find_if(_contacts.begin(), _contacts.end(), [&](const Contact& c) {
                return c.trigger == trigger && c.other == other;
            });
            if (it != _contacts.end()) {
                it->stamp = _stamp;
                continue;
            }
            // Recorded before the handlers run: if one disables either collider, Remove erases the
            // contact and no exit follows.
            _contacts.push_back({trigger, other, _stamp});
            TellObject(trigger->GetGameObject(), *other, true);
            TellObject(other->GetGameObject(), *trigger, true);
        }
    }

    _ended.clear();
    for (const Contact& c : _contacts) {
        if (c.stamp != _stamp) {
            _ended.push_back(c);
        }
    }
    // Dropped before the exit handlers run, because one may reach Remove and change _contacts; the
    // loop below walks _ended, which Remove leaves alone.
    std::erase_if(_contacts, [&](const Contact& c) { return c.stamp != _stamp; });
    for (const Contact& c : _ended) {
        // An earlier exit handler may have deactivated one of the pair: then it ended silently.
        if (std::find(_colliders.begin(), _colliders.end(), c.trigger) == _colliders.end() ||
            std::find(_colliders.begin(), _colliders.end(), c.other) == _colliders.end()) {
            continue;
        }
        TellObject(c.trigger->GetGameObject(), *c.other, false);
        TellObject(c.other->GetGameObject(), *c.trigger, false);
    }
}

namespace {
// Slab test; returns the entry distance or a negative number for a miss.
float IntersectRay(const Ray& ray, const Bounds& b) {
    // Starting at zero makes an origin inside the box hit at distance 0 and rejects boxes behind
    // the ray.
    float tMin = 0.0f;
    float tMax = 1e30f;
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float lo[3] = {b.min.x, b.min.y, b.min.z};
    const float hi[3] = {b.max.x, b.max.y, b.max.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return -1.0f;
            }
            continue;
        }
        // For a slab from 2 to 4 and origin 0, direction 1 enters at 2. Direction -1 gives -4 and
        // -2 after the swap, so tMax falls below tMin and the ray misses.
        float t1 = (lo[axis] - o[axis]) / d[axis];
        float t2 = (hi[axis] - o[axis]) / d[axis];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) {
            return -1.0f;
        }
    }
    return tMin;
}
}  // namespace

Bounds Physics::RewoundBounds(const BoxCollider& collider, double secondsBeforeStep) {
    Bounds bounds = collider.WorldBounds();
    if (secondsBeforeStep == 0.0) {
        return bounds;
    }
    const Rigidbody* body = collider.AttachedRigidbody();
    if (body == nullptr) {
        body = collider.GetComponent<Rigidbody>();  // switched off since: it moved all the same
    }
    if (body != nullptr) {
        // A velocity of 3 along x and 0.5 seconds shift the box back by 1.5.
        const Vector3 back = body->SteppedVelocity() * static_cast<float>(secondsBeforeStep);
        bounds.min = bounds.min - back;
        bounds.max = bounds.max - back;
    }
    return bounds;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance,
                      double secondsBeforeStep) const {
    bool found = false;
    float best = maxDistance;
    for (BoxCollider* c : _colliders) {
        if (c->isTrigger) {
            continue;
        }
        float t = IntersectRay(ray, RewoundBounds(*c, secondsBeforeStep));
        // On a tie the collider registered later wins, and a hit exactly at maxDistance counts.
        // Without a hit, the caller's struct stays untouched.
        if (t >= 0.0f && t <= best) {
            best = t;
            hit.collider = c;
            hit.distance = t;
            hit.point = ray.GetPoint(t);
            found = true;
        }
    }
    return found;
}

}  // namespace engine
