#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Animator;

// Advances every active, enabled Animator of one Runtime once per frame, in the order they
// were enabled.
class AnimatorSystem {
public:
    AnimatorSystem();
    void Advance(float dtSeconds);
    void Register(Animator& animator);
    void Unregister(Animator& animator);
    [[nodiscard]] std::size_t Count() const { return _animators.size(); }

private:
    std::vector<Animator*> _animators;
    bool _advancing = false;
};

}  // namespace engine
