#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationTrack.h"

namespace engine {

// A call an animation makes when its playback passes a point of its clip: the handler named
// `function` registered on the Animator (by a component of the same object) is called.
struct AnimationEvent {
    float normalizedTime = 0.0f;  // 0 = clip start, 1 = clip end
    std::string function;
};

// A clip: its length, whether it loops, its events and its keyed tracks, which the animator
// samples at the state's normalised time. Authored in code or loaded from content/anim/.
struct AnimationClip {
    std::string name;
    float lengthSeconds = 1.0f;
    bool loop = false;
    std::vector<AnimationEvent> events;
    // A default initialiser keeps `{name, length, loop, events}` free of missing-field warnings.
    std::vector<AnimationTrack> tracks{};
};

}  // namespace engine
