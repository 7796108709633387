#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// One test of a transition. If / IfNot read a bool or trigger; Greater, Less, Equals, NotEqual
// compare a float or int with the threshold.
struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

// A switch between states, taken at the first frame all conditions hold (and, with an exit
// time, when playback passes that normalised time of the state). Empty `from` = any state.
// Taking it consumes the triggers it tested. The new state starts at once; over
// durationSeconds the pose cross-fades from the state left (still playing) to the new one.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float durationSeconds = 0.0f;
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1.0f;
    std::string speedParameter;  // a float parameter multiplying `speed`, or empty
};

// The state machine of an animated model, authored in code or loaded from content/anim/:
// parameters, states (the first one is the default) and transitions. An Animator copies it when
// given it.
struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    AnimatorController& AddFloat(std::string name, float value = 0.0f);
    AnimatorController& AddInt(std::string name, int value = 0);
    AnimatorController& AddBool(std::string name, bool value = false);
    AnimatorController& AddTrigger(std::string name);
    AnimatorController& AddState(std::string name, AnimationClip clip,
                                 std::string speedParameter = {});
    AnimatorController& AddTransition(AnimatorTransition transition);
};

}  // namespace engine
