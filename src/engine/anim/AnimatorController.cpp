#include "engine/anim/AnimatorController.h"

#include <utility>

namespace engine {

AnimatorController& AnimatorController::AddFloat(std::string name, float value) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Float;
    p.defaultFloat = value;
    parameters.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::AddInt(std::string name, int value) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Int;
    p.defaultInt = value;
    parameters.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool value) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Bool;
    p.defaultBool = value;
    parameters.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Trigger;
    parameters.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::AddState(std::string name, AnimationClip clip,
                                                 std::string speedParameter) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speedParameter = std::move(speedParameter);
    states.push_back(std::move(s));
    return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition transition) {
    transitions.push_back(std::move(transition));
    return *this;
}

}  // namespace engine
