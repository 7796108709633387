#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace gameplay {

// Spins its object about an axis of its own frame at a constant rate. Only the axis' direction
// counts; DoRandom gives each gem its own spin.
class ConstantRotator : public engine::Component {
public:
    explicit ConstantRotator(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void Update() override;
    // Speed drawn from [-2 speed, 2 speed], each axis component c from [-c, c].
    void DoRandom();

    float _speed = 90.0f;  // degrees per second
    engine::Vector3 _axis{0.0f, 1.0f, 0.0f};
};

}  // namespace gameplay
