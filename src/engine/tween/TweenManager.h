#pragma once

namespace engine {

// Advances every running tween once per frame, whether or not its target is active.
class TweenManager {
public:
    void Advance(float dtSeconds);
};

}  // namespace engine
