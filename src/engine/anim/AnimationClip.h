#pragma once

#include <string>
#include <vector>

namespace engine {

// A call an animation makes when its playback passes a point of its clip: the handler named
// `function` registered on the Animator (by a component of the same object) is called.
struct AnimationEvent {
    float normalizedTime = 0.0f;  // 0 = clip start, 1 = clip end
    std::string function;
};

// A clip as data authored in code: its length, whether it loops, and its events. The engine
// animates no bones: the renderer reads the playing state and its normalised time.
struct AnimationClip {
    std::string name;
    float lengthSeconds = 1.0f;
    bool loop = false;
    std::vector<AnimationEvent> events;
};

}  // namespace engine
