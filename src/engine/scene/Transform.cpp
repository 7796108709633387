/*
 * Converts between local and world placement and maintains the parent and child links. Only local
 * values are stored, so each world read recurses up to the root and each world write is turned
 * back into local terms through the parent. SetParent changes both sides of the link, then tells
 * the owning object so that its scene and active state can follow.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

Vector3 Transform::Position() const {
    return _parent != nullptr ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 world) {
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
    return _parent != nullptr ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(Quaternion world) {
    // Undoes the parent's rotation on the left, the side on which Rotation() applies it.
    _localRotation = _parent != nullptr ? _parent->Rotation().Inverse() * world : world;
}

Vector3 Transform::LossyScale() const {
    return _parent != nullptr ? Scale(_parent->LossyScale(), _localScale) : _localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move. With position x 10, scale 2 and no rotation, local x 3 gives
    // 10 + 2 * 3 = 16.
    return Position() + Rotation() * Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 s = LossyScale();
    Vector3 v = Rotation().Inverse() * (world - Position());
    // Undoes TransformPoint in reverse order: (16 - 10) / 2 = 3. An axis with zero scale has no
    // inverse, so it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(v.x, s.x), safeDiv(v.y, s.y), safeDiv(v.z, s.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Parenting to itself or to a descendant would form a cycle, and the walks up the parents
    // would never end.
    if (parent == _parent || parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
        return;
    }
    // Read before Detach, because these values depend on the old parent.
    Vector3 worldPosition = Position();
    Quaternion worldRotation = Rotation();
    Vector3 worldScale = LossyScale();
    Detach();
    _parent = parent;
    if (parent != nullptr) {
        parent->_children.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vector3 ps = parent != nullptr ? parent->LossyScale() : Vector3::One();
        // World scale 6 under a parent scale of 2 becomes local 3. Under a zero parent scale the
        // world value is kept as the local one.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        _localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                       safeDiv(worldScale.z, ps.z)};
    }
    // Comes last because the owner reads the new parent from this transform.
    _owner.HandleParentChanged();
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : _children) {
        if (child->_owner.Name() == name) {
            return child;
        }
    }
    return nullptr;
}

// Starts at this transform, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::Detach() {
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        _parent = nullptr;
    }
}

}  // namespace engine
