#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace engine {

AnimatorSystem::AnimatorSystem() {
    _animators.reserve(32);
}

void AnimatorSystem::Advance(float dtSeconds) {
    // By index, over the animators enabled before this step; handlers may disable some
    // (their slots are emptied, not erased) or enable new ones (they start next frame).
    _advancing = true;
    const std::size_t count = _animators.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Animator* a = _animators[i]) {
            a->Advance(dtSeconds);
        }
    }
    _advancing = false;
    std::erase(_animators, nullptr);
}

void AnimatorSystem::Register(Animator& animator) {
    if (std::find(_animators.begin(), _animators.end(), &animator) == _animators.end()) {
        _animators.push_back(&animator);
    }
}

void AnimatorSystem::Unregister(Animator& animator) {
    if (_advancing) {
        std::replace(_animators.begin(), _animators.end(), &animator,
                     static_cast<Animator*>(nullptr));
    } else {
        std::erase(_animators, &animator);
    }
}

}  // namespace engine
