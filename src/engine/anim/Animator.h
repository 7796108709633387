#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorBindings.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/InlineFunction.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays an AnimatorController's states on one object: named float/int/bool/trigger parameters,
// one current state with its normalised time (0 = start, 1 = end of the clip; looping clips
// count on past 1), transitions, and clip events dispatched to handlers that components of the
// same object register by name. Playback rate = state speed × its speed parameter × `speed`:
// negative plays backwards, 0 holds. Advanced once per frame by the frame loop while active and
// enabled; each step then poses the objects the clip's tracks name from the state's normalised
// time (cross-fading from the state left while a transition lasts), so a pose played backwards
// is the forward one in reverse. Disabling it (or hiding its object) resets it: default state,
// default parameters, as a freshly made animator — unless keepStateOnDisable is set.
class Animator : public Component {
public:
    using Component::Component;

    float speed = 1.0f;
    bool keepStateOnDisable = false;

    // Copies the controller, binds its tracks' paths below this object and starts its default
    // state (the first) from 0.
    void SetController(AnimatorController controller);
    [[nodiscard]] const AnimatorController& Controller() const { return _controller; }

    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    // Stays set until a transition that tests it is taken.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    [[nodiscard]] float GetFloat(std::string_view name) const;
    [[nodiscard]] int GetInteger(std::string_view name) const;
    [[nodiscard]] bool GetBool(std::string_view name) const;
    [[nodiscard]] bool HasParameter(std::string_view name) const;

    // Switches to the state at once, at that normalised time. `layer` is accepted for
    // familiarity: there is one layer, and -1 means whichever has the state.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Back to a fresh start: default parameter values, triggers cleared, the default state at 0,
    // the tracks' paths bound again (children added or replaced since are picked up).
    void Rebind();

    [[nodiscard]] const std::string& CurrentStateName() const;
    [[nodiscard]] bool IsInState(std::string_view state) const;
    [[nodiscard]] float NormalizedTime() const { return _time; }
    // The rate the current state plays at now (see the class comment).
    [[nodiscard]] float PlaybackRate() const;
    // While a transition cross-fades: how far, 0 (all the state left) to 1; otherwise 1.
    [[nodiscard]] float TransitionProgress() const;

    // Clip events named `function` call fn. Handlers are kept for the animator's life.
    void AddEventHandler(std::string function, InlineFunction<void()> fn);
    template <typename T>
    void AddEventHandler(std::string function, T* target, void (T::*method)()) {
        AddEventHandler(std::move(function), [target, method] { (target->*method)(); });
    }

    // Frame loop: moves playback by dtSeconds, fires the events passed, takes a transition,
    // poses the animated objects.
    void Advance(float dtSeconds);
    // Frame loop: an object below this one is about to be freed.
    void HandleObjectDestroyed(const GameObject& object) { _bindings.Forget(object); }

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Param {
        AnimatorParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Condition {
        int parameter;
        AnimatorCondition::Mode mode;
        float threshold;
    };
    struct Transition {
        int from;  // -1 = any state
        int to;
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
        float durationSeconds;
    };
    struct Handler {
        std::string function;
        InlineFunction<void()> fn;
    };

    [[nodiscard]] int FindParameter(std::string_view name) const;
    [[nodiscard]] int FindState(std::string_view name) const;
    Param* ParameterFor(std::string_view name, AnimatorParameterType type);
    [[nodiscard]] const Param* ParameterFor(std::string_view name,
                                            AnimatorParameterType type) const;
    void ResetParameters();
    // With fadeSeconds > 0 the state left keeps playing and fades out over that time.
    void EnterState(int state, float normalizedTime, float fadeSeconds = 0.0f);
    [[nodiscard]] float RateOf(int state) const;
    // The state's normalised time as its clip reads it: the fraction when looping, else 0..1.
    [[nodiscard]] float ClipTime(int state, float normalizedTime) const;
    void Step(float dtSeconds);
    void AdvanceFade(float dtSeconds);
    void WritePose();
    // False when a handler switched state or stopped the animator.
    bool FireEvents(float from, float to, bool includeFrom);
    void Fire(const AnimationEvent& event);
    void TakeTransition(float from, float to);
    [[nodiscard]] bool Holds(const Condition& c) const;

    AnimatorController _controller;
    std::vector<Param> _params;
    std::vector<Transition> _transitions;
    std::vector<int> _speedParameter;  // per state, -1 = none
    std::vector<Handler> _handlers;
    int _state = -1;
    float _time = 0.0f;
    bool _fresh = true;              // nothing of the state has played yet: events at its time fire
    std::uint32_t _stateSerial = 0;  // changes on every state switch

    static constexpr int kNoFade = -1;
    static constexpr int kFrozenFade = -2;  // fading out of a pose kept when a fade was cut short
    AnimatorBindings _bindings;
    int _fadeState = kNoFade;
    float _fadeTime = 0.0f;
    float _fadeElapsedSeconds = 0.0f;
    float _fadeSeconds = 0.0f;
};

}  // namespace engine
