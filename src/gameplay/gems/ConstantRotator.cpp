#include "gameplay/gems/ConstantRotator.h"

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/scene/Transform.h"

namespace gameplay {

namespace {
// Random::Range wants its bounds in order; a negative setting just swaps them.
float RangeBetween(engine::Random& random, float a, float b) {
    return random.Range(std::min(a, b), std::max(a, b));
}
}  // namespace

void ConstantRotator::Awake() {
    _axis = _axis.Normalized();
}

void ConstantRotator::Update() {
    if (_axis.Length() <= 0.0f) {
        return;  // a random axis can come out as zero: nothing to spin about
    }
    const float degrees = _speed * GetRuntime().GetTime().DeltaTime();
    engine::Transform& transform = GetTransform();
    transform.SetLocalRotation(transform.LocalRotation() *
                               engine::Quaternion::AngleAxis(degrees, _axis.Normalized()));
}

void ConstantRotator::DoRandom() {
    engine::Random& random = GetRuntime().GetRandom();
    _speed = RangeBetween(random, -2.0f * _speed, 2.0f * _speed);
    _axis = {RangeBetween(random, -_axis.x, _axis.x), RangeBetween(random, -_axis.y, _axis.y),
             RangeBetween(random, -_axis.z, _axis.z)};
}

}  // namespace gameplay
