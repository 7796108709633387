#pragma once

#include <cstddef>

#include "engine/core/StableList.h"

namespace engine {

class Animator;
class GameObject;

// Advances every active, enabled Animator of one Runtime once per frame, in the order they
// were enabled.
class AnimatorSystem {
public:
    AnimatorSystem();
    void Advance(float dtSeconds);
    void Register(Animator& animator) { _animators.Add(animator); }
    void Unregister(Animator& animator) { _animators.Remove(animator); }
    [[nodiscard]] std::size_t Count() const { return _animators.Size(); }
    // Animators posing that object stop before it is freed. Disabled ones bind afresh when
    // enabled again.
    void HandleObjectDestroyed(const GameObject& object);

private:
    StableList<Animator> _animators;
};

}  // namespace engine
