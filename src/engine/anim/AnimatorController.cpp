/*
 * Chained calls that assemble a controller by appending to its parameter, state and transition
 * lists. Nothing is checked here: duplicate names are kept, and transitions may name states or
 * parameters added later. Call order matters for states, since the first one added is the default.
 */
#include "engine/anim/AnimatorController.h"

#include <utility>

namespace engine {

namespace {

// The reference is valid only until the next append, which may reallocate the vector; callers set
// the default value through it at once.
AnimatorParameter& Append(std::vector<AnimatorParameter>& parameters, std::string name,
                          AnimatorParameterType type) {
    AnimatorParameter& p = parameters.emplace_back();
    p.name = std::move(name);
    p.type = type;
    return p;
}

}  // namespace

AnimatorController& AnimatorController::AddFloat(std::string name, float value) {
    Append(parameters, std::move(name), AnimatorParameterType::Float).defaultFloat = value;
    return *this;
}

AnimatorController& AnimatorController::AddInt(std::string name, int value) {
    Append(parameters, std::move(name), AnimatorParameterType::Int).defaultInt = value;
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool value) {
    Append(parameters, std::move(name), AnimatorParameterType::Bool).defaultBool = value;
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    Append(parameters, std::move(name), AnimatorParameterType::Trigger);
    return *this;
}

// The state's own speed stays at 1; a caller wanting another rate sets it in states afterwards.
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
