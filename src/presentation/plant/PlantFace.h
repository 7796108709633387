#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace presentation {

// The seedling's expression, read from how its growth plays: asleep while stopped, smiling and
// blinking while it grows, wide-eyed with an "o" mouth while a failure plays it backwards. The
// growth clip leaves the eyes and the mouth alone, so this writes them after the animator.
class PlantFace : public engine::Component {
public:
    explicit PlantFace(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void LateUpdate() override;

    engine::Transform* _eyeL = nullptr;
    engine::Transform* _eyeR = nullptr;
    engine::Transform* _mouth = nullptr;
    engine::Transform* _mouthCover = nullptr;
    float _blinkPeriodSeconds = 3.2f;

    // The largest scale it gives the eyes and the mouth (the smallest is 0, the cover shrunk
    // away), so their art can be made at every size before play.
    static constexpr float kLargestScale = 1.3f;

private:
    engine::Animator* _animator = nullptr;
    float _eyeOpen = 0.15f;   // scale of the eyes' height
    float _eyeWide = 1.0f;    // both axes, on top
    float _mouthOpen = 0.0f;  // 0 smile, 1 an open "o"
    float _blinkSeconds = 0.0f;
};

}  // namespace presentation
