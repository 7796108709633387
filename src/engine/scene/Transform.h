#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Runtime;

// Placement of one object: local position, rotation and scale relative to its parent.
// World values are derived on demand by walking up the parents (trees are shallow).
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& GetGameObject() const { return _owner; }

    [[nodiscard]] Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; }
    [[nodiscard]] Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q) { _localRotation = q; }
    [[nodiscard]] Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; }
    [[nodiscard]] Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { _localRotation = Quaternion::Euler(deg); }

    [[nodiscard]] Vector3 Position() const;
    void SetPosition(Vector3 world);
    [[nodiscard]] Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    [[nodiscard]] Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    // World scale as the product of the scales up the chain (exact without skewing rotations).
    [[nodiscard]] Vector3 LossyScale() const;

    [[nodiscard]] Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    [[nodiscard]] Vector3 Up() const { return Rotation() * Vector3::Up(); }
    [[nodiscard]] Vector3 Right() const { return Rotation() * Vector3::Right(); }

    [[nodiscard]] Vector3 TransformPoint(Vector3 local) const;
    [[nodiscard]] Vector3 InverseTransformPoint(Vector3 world) const;

    [[nodiscard]] Transform* Parent() const { return _parent; }
    // Re-parents; worldPositionStays keeps the world placement, otherwise the local one is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] std::size_t ChildCount() const { return _children.size(); }
    [[nodiscard]] Transform& GetChild(std::size_t index) const { return *_children[index]; }
    [[nodiscard]] const std::vector<Transform*>& Children() const { return _children; }
    // First direct child with that name, or nullptr.
    [[nodiscard]] Transform* Find(std::string_view name) const;
    [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;

private:
    friend class GameObject;
    friend class Runtime;
    void Detach();

    GameObject& _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{};
    Quaternion _localRotation{};
    Vector3 _localScale = Vector3::One();
};

}  // namespace engine
