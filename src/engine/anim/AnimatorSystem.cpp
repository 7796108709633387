#include "engine/anim/AnimatorSystem.h"

#include "engine/anim/Animator.h"

namespace engine {

AnimatorSystem::AnimatorSystem() {
    _animators.Reserve(32);
}

void AnimatorSystem::Advance(float dtSeconds) {
    // Event handlers may disable animators (skipped from then on) or enable new ones (they
    // start next frame).
    _animators.ForEach([dtSeconds](Animator& a) { a.Advance(dtSeconds); });
}

void AnimatorSystem::HandleObjectDestroyed(const GameObject& object) {
    _animators.ForEach([&object](Animator& a) { a.HandleObjectDestroyed(object); });
}

}  // namespace engine
