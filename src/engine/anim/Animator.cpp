/*
 * Plays the states of a controller and writes the sampled pose to the objects its tracks drive.
 * SetController turns the names in states and transitions into indices, so it must run before
 * anything can play. Each Advance moves a running fade, then Step moves the state's time, fires
 * the events passed and tests the transitions, and WritePose samples and blends the result.
 * EnterState is the one place that switches state; it raises _stateSerial, by which FireEvents
 * notices that a handler has changed the state under it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// A looping clip's time is kept small; events only care about the fraction.
constexpr float kLoopTimeWrap = 4096.0f;
// More loops than this in one frame are skipped, not replayed event by event.
constexpr int kMaxLoopsPerFrame = 64;

// Where the state's playback goes from `from` in dtSeconds at that rate. A rate that is not a
// number holds; one of absurd size moves at most kMaxLoopsPerFrame loops (times stay small).
float NextTime(const AnimatorState& state, float from, float dtSeconds, float rate) {
    // The lower bound on the length avoids a division by zero. With a length of 2 s, 0.5 s at rate
    // 1 is a step of 0.25: from 0.9 a looping clip goes to 1.15, any other stops at 1.
    const float length = std::max(state.clip.lengthSeconds, 1e-6f);
    float step = dtSeconds * rate / length;
    if (!std::isfinite(step)) {
        return from;
    }
    if (!state.clip.loop) {
        return Clamp01(from + step);
    }
    // Whole loops beyond the cap are dropped but the fraction and sign stay, so the clip still
    // lands on the right phase: a step of 100.25 becomes 64.25, and -100.25 becomes -64.25.
    constexpr auto kMaxStep = static_cast<float>(kMaxLoopsPerFrame);
    if (std::fabs(step) > kMaxStep) {
        step = std::copysign(kMaxStep, step) + std::fmod(step, 1.0f);
    }
    return from + step;
}
}  // namespace

void Animator::SetController(AnimatorController controller) {
    _controller = std::move(controller);
    // Sampling needs the keys in time order, and the controller is the animator's own copy by now.
    for (AnimatorState& s : _controller.states) {
        for (AnimationTrack& track : s.clip.tracks) {
            track.SortKeys();
        }
    }
    // _params runs parallel to the controller's parameters and _speedParameter to its states, so
    // one index serves both lists of a pair.
    _params.clear();
    for (const AnimatorParameter& p : _controller.parameters) {
        _params.push_back(Param{p.type});
    }
    ResetParameters();
    _speedParameter.clear();
    for (const AnimatorState& s : _controller.states) {
        const int p = s.speedParameter.empty() ? -1 : FindParameter(s.speedParameter);
        if (!s.speedParameter.empty() && p < 0) {
            Log::WarningFormat("Animator: state \"%s\" uses a missing speed parameter \"%s\".",
                               s.name.c_str(), s.speedParameter.c_str());
        }
        _speedParameter.push_back(p);
    }
    _transitions.clear();
    for (const AnimatorTransition& t : _controller.transitions) {
        // A from of -1 stands for any state, but FindState also returns -1 for a name it can't
        // find. The check below therefore looks at t.from as well, to tell the two apart.
        Transition r{t.from.empty() ? -1 : FindState(t.from),
                     FindState(t.to),
                     {},
                     t.hasExitTime,
                     t.exitTime,
                     std::isfinite(t.durationSeconds) ? t.durationSeconds : 0.0f};
        bool valid = r.to >= 0 && (t.from.empty() || r.from >= 0);
        for (const AnimatorCondition& c : t.conditions) {
            const int p = FindParameter(c.parameter);
            valid = valid && p >= 0;
            r.conditions.push_back(Condition{p, c.mode, c.threshold});
        }
        if (!valid) {
            Log::WarningFormat(
                "Animator: transition \"%s\" -> \"%s\" names a missing state or "
                "parameter and is left out.",
                t.from.c_str(), t.to.c_str());
            // Since broken transitions are left out here, Holds and TakeTransition can use the
            // stored indices without checking them.
            continue;
        }
        _transitions.push_back(std::move(r));
    }
    _bindings.Build(_controller);
    // A template still being built may not have its children yet: it warns once it plays.
    _bindings.Resolve(GetGameObject(), IsActiveAndEnabled());
    EnterState(_controller.states.empty() ? -1 : 0, 0.0f);
}

// The first match wins, so a later parameter of the same name can't be reached.
int Animator::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < _controller.parameters.size(); ++i) {
        if (_controller.parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Animator::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < _controller.states.size(); ++i) {
        if (_controller.states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// For the setters: a wrong name or type logs a warning and gives null, which makes the set a
// no-op.
Animator::Param* Animator::ParameterFor(std::string_view name, AnimatorParameterType type) {
    const int i = FindParameter(name);
    if (i < 0 || _params[static_cast<std::size_t>(i)].type != type) {
        Log::WarningFormat("Animator on \"%s\": no %s parameter \"%.*s\".",
                           GetGameObject().Name().c_str(),
                           type == AnimatorParameterType::Float  ? "float"
                           : type == AnimatorParameterType::Int  ? "int"
                           : type == AnimatorParameterType::Bool ? "bool"
                                                                 : "trigger",
                           static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    return &_params[static_cast<std::size_t>(i)];
}

// For the getters: the same lookup without the warning; they fall back to zero or false.
const Animator::Param* Animator::ParameterFor(std::string_view name,
                                              AnimatorParameterType type) const {
    const int i = FindParameter(name);
    if (i < 0 || _params[static_cast<std::size_t>(i)].type != type) {
        return nullptr;
    }
    return &_params[static_cast<std::size_t>(i)];
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Param* p = ParameterFor(name, AnimatorParameterType::Float)) {
        p->f = value;
    }
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Param* p = ParameterFor(name, AnimatorParameterType::Int)) {
        p->i = value;
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Param* p = ParameterFor(name, AnimatorParameterType::Bool)) {
        p->b = value;
    }
}

// Stays set until a transition that tests it is taken, or until ResetTrigger or ResetParameters
// clears it.
void Animator::SetTrigger(std::string_view name) {
    if (Param* p = ParameterFor(name, AnimatorParameterType::Trigger)) {
        p->b = true;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = ParameterFor(name, AnimatorParameterType::Trigger)) {
        p->b = false;
    }
}

float Animator::GetFloat(std::string_view name) const {
    const Param* p = ParameterFor(name, AnimatorParameterType::Float);
    return p != nullptr ? p->f : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const Param* p = ParameterFor(name, AnimatorParameterType::Int);
    return p != nullptr ? p->i : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const Param* p = ParameterFor(name, AnimatorParameterType::Bool);
    if (p == nullptr) {
        // Triggers keep their flag in the same field, so a pending trigger can be read as a bool
        // too.
        p = ParameterFor(name, AnimatorParameterType::Trigger);
    }
    return p != nullptr && p->b;
}

bool Animator::HasParameter(std::string_view name) const {
    return FindParameter(name) >= 0;
}

void Animator::ResetParameters() {
    for (std::size_t i = 0; i < _params.size(); ++i) {
        const AnimatorParameter& d = _controller.parameters[i];
        _params[i].f = d.defaultFloat;
        _params[i].i = d.defaultInt;
        // A trigger starts unset, whatever default its definition carries.
        _params[i].b = d.type == AnimatorParameterType::Trigger ? false : d.defaultBool;
    }
}

// Switches state, with a fade only if the time is positive, a state was playing and there is
// something to write. If a fade is already running, its blend is frozen and the new fade starts
// from that, since only one fading side is kept. Otherwise the state being left becomes the fading
// side at its current time.
void Animator::EnterState(int state, float normalizedTime, float fadeSeconds) {
    if (fadeSeconds > 0.0f && _state >= 0 && !_bindings.Empty()) {
        if (_fadeState != kNoFade) {
            _bindings.FreezeFading();
            _fadeState = kFrozenFade;
        } else {
            _fadeState = _state;
            _fadeTime = _time;
        }
        _fadeElapsedSeconds = 0.0f;
        _fadeSeconds = fadeSeconds;
    } else {
        _fadeState = kNoFade;
    }
    _state = state;
    _time = normalizedTime;
    // Lets the first forward step include an event that lies exactly on the start time.
    _fresh = true;
    // Counts every entry, also into the same state, so a handler that restarts the current state
    // is noticed as well.
    ++_stateSerial;
}

void Animator::Play(std::string_view state, int /*layer*/, float normalizedTime) {
    const int s = FindState(state);
    if (s < 0) {
        Log::WarningFormat("Animator on \"%s\": no state \"%.*s\" to play.",
                           GetGameObject().Name().c_str(), static_cast<int>(state.size()),
                           state.data());
        return;
    }
    // Far-off times of a looping clip keep their fraction, as playback does.
    const bool loop = _controller.states[static_cast<std::size_t>(s)].clip.loop;
    if (!std::isfinite(normalizedTime)) {
        normalizedTime = 0.0f;
    } else if (!loop) {
        normalizedTime = Clamp01(normalizedTime);
    } else if (std::fabs(normalizedTime) > kLoopTimeWrap) {
        // 5000.75 becomes 0.75, while 3.25 is within the limit and stays as it is.
        normalizedTime -= std::floor(normalizedTime);
    }
    EnterState(s, normalizedTime);
}

// Starts over: default parameters, a fresh look for the driven objects, and the first state from
// its beginning, or no state if the controller has none.
void Animator::Rebind() {
    ResetParameters();
    _bindings.Resolve(GetGameObject(), IsActiveAndEnabled());
    EnterState(_controller.states.empty() ? -1 : 0, 0.0f);
}

const std::string& Animator::CurrentStateName() const {
    // The static gives the returned reference something lasting to point to when no state is
    // playing.
    static const std::string kNone;
    return _state >= 0 ? _controller.states[static_cast<std::size_t>(_state)].name : kNone;
}

bool Animator::IsInState(std::string_view state) const {
    return _state >= 0 && _controller.states[static_cast<std::size_t>(_state)].name == state;
}

float Animator::PlaybackRate() const {
    return RateOf(_state);
}

// Multiplies the state's speed, its speed parameter and the animator's own speed; a state with no
// parameter, or a missing one, uses 1. Speed 2, parameter 0.5 and animator speed 1 give 1.
float Animator::RateOf(int state) const {
    if (state < 0) {
        return 0.0f;
    }
    const auto index = static_cast<std::size_t>(state);
    const int p = _speedParameter[index];
    const float parameter = p >= 0 ? _params[static_cast<std::size_t>(p)].f : 1.0f;
    return _controller.states[index].speed * parameter * speed;
}

float Animator::TransitionProgress() const {
    // EnterState starts a fade only with a positive duration, so the division is sound. 0.2 s into
    // a 0.5 s fade gives 0.4; with no fade the playing pose counts in full.
    return _fadeState == kNoFade ? 1.0f : Clamp01(_fadeElapsedSeconds / _fadeSeconds);
}

float Animator::ClipTime(int state, float normalizedTime) const {
    if (_controller.states[static_cast<std::size_t>(state)].clip.loop) {
        // Floor, not truncation, so backward playback wraps as well: -0.25 samples at 0.75.
        return normalizedTime - std::floor(normalizedTime);
    }
    return Clamp01(normalizedTime);
}

void Animator::AddEventHandler(std::string function, InlineFunction<void()> fn) {
    _handlers.push_back(Handler{std::move(function), std::move(fn)});
}

void Animator::Fire(const AnimationEvent& event) {
    bool handled = false;
    // By index: a handler may register another.
    for (std::size_t i = 0; i < _handlers.size(); ++i) {
        if (_handlers[i].function == event.function) {
            handled = true;
            _handlers[i].fn();
        }
    }
    if (!handled) {
        Log::WarningFormat("Animator on \"%s\": the event \"%s\" has no handler.",
                           GetGameObject().Name().c_str(), event.function.c_str());
    }
}

// Fires the events between two unwrapped times and returns false once a handler has switched the
// state or stopped the animator. The start is left out and the end included, so consecutive steps
// don't fire an event twice. Going from 0.9 to 1.15 in a looping clip with events at 0, 0.1 and
// 0.95 covers loops 0 and 1 and fires those at 0.95, 1.0 and 1.1.
bool Animator::FireEvents(float from, float to, bool includeFrom) {
    const AnimatorState& state = _controller.states[static_cast<std::size_t>(_state)];
    const std::uint32_t serial = _stateSerial;
    auto stillHere = [this, serial] { return _stateSerial == serial && IsActiveAndEnabled(); };
    const std::vector<AnimationEvent>& events = state.clip.events;
    if (events.empty() || from == to) {
        return true;
    }
    const bool forward = to > from;
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    int first = state.clip.loop ? static_cast<int>(std::floor(lo)) : 0;
    int last = state.clip.loop ? static_cast<int>(std::floor(hi)) : 0;
    // Drops the loops farthest from the destination, so the events nearest the new time are the
    // ones replayed.
    if (last - first > kMaxLoopsPerFrame) {
        (forward ? first : last) = forward ? last - kMaxLoopsPerFrame : first + kMaxLoopsPerFrame;
    }
    for (int n = 0; n <= last - first; ++n) {
        const int loop = forward ? first + n : last - n;
        for (std::size_t k = 0; k < events.size(); ++k) {
            // Within a loop, events fire in list order, reversed when playing backwards.
            const AnimationEvent& e = forward ? events[k] : events[events.size() - 1 - k];
            const float t = static_cast<float>(loop) + e.normalizedTime;
            const bool passed = forward ? ((t > from || (includeFrom && t == from)) && t <= to)
                                        : (t < from && t >= to);
            if (passed) {
                Fire(e);
                if (!stillHere()) {
                    return false;
                }
            }
        }
    }
    return true;
}

// If and IfNot read the flag shared by bools and triggers; the other modes compare as floats, with
// an Int converted first.
bool Animator::Holds(const Condition& c) const {
    const Param& p = _params[static_cast<std::size_t>(c.parameter)];
    const float value = p.type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
    switch (c.mode) {
        case AnimatorCondition::Mode::If:
            return p.b;
        case AnimatorCondition::Mode::IfNot:
            return !p.b;
        case AnimatorCondition::Mode::Greater:
            return value > c.threshold;
        case AnimatorCondition::Mode::Less:
            return value < c.threshold;
        case AnimatorCondition::Mode::Equals:
            return value == c.threshold;
        case AnimatorCondition::Mode::NotEqual:
            return value != c.threshold;
    }
    return false;
}

// Takes at most one transition per step: the first in the controller's order whose exit time and
// conditions both hold.
void Animator::TakeTransition(float from, float to) {
    const bool loop = _controller.states[static_cast<std::size_t>(_state)].clip.loop;
    for (const Transition& t : _transitions) {
        // A transition from any state doesn't apply when its target is already playing; otherwise
        // it would restart that state as long as its conditions hold.
        if (t.from != _state && !(t.from < 0 && t.to != _state)) {
            continue;
        }
        if (t.hasExitTime) {
            if (to <= from) {
                continue;  // exit times are passed playing forwards
            }
            bool passed = false;
            // A looping clip may pass the exit time in the current loop or in a later one. From
            // 0.9 to 1.15 with exit time 0.1, the first test fails as 0.1 is already behind, and
            // the second succeeds as 1.1 is within the step.
            if (loop) {
                const float base = std::floor(from);
                passed = base + t.exitTime > from && base + t.exitTime <= to;
                passed = passed || (base + 1.0f + t.exitTime <= to);
            } else {
                passed = t.exitTime > from && t.exitTime <= to;
            }
            if (!passed) {
                continue;
            }
        }
        if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                         [this](const Condition& c) { return Holds(c); })) {
            continue;
        }
        // Triggers are used up only by the transition that is taken; one that was tested and
        // rejected leaves them set for the next step.
        for (const Condition& c : t.conditions) {
            Param& p = _params[static_cast<std::size_t>(c.parameter)];
            if (p.type == AnimatorParameterType::Trigger) {
                p.b = false;
            }
        }
        EnterState(t.to, 0.0f, t.durationSeconds);
        return;
    }
}

void Animator::Advance(float dtSeconds) {
    if (_state < 0 || !IsActiveAndEnabled()) {
        return;
    }
    // The fade moves before the step, so one that starts during this step is first written at
    // progress 0 and not already advanced by the same time.
    AdvanceFade(dtSeconds);
    Step(dtSeconds);
    // A handler may have stopped the animator or switched its state during the step.
    if (_state >= 0 && IsActiveAndEnabled()) {
        WritePose();
    }
}

void Animator::AdvanceFade(float dtSeconds) {
    if (_fadeState == kNoFade) {
        return;
    }
    // Negative time doesn't run a fade backwards.
    _fadeElapsedSeconds += std::max(dtSeconds, 0.0f);
    // Written so that a NaN ends the fade.
    if (!(_fadeElapsedSeconds < _fadeSeconds)) {
        _fadeState = kNoFade;
        return;
    }
    if (_fadeState >= 0) {
        // The state left plays on for its pose only: its events and transitions are over.
        const AnimatorState& state = _controller.states[static_cast<std::size_t>(_fadeState)];
        _fadeTime = NextTime(state, _fadeTime, dtSeconds, RateOf(_fadeState));
        // The loop count matters only to events and exit times, neither of which applies here, so
        // the time can be wrapped each frame.
        _fadeTime -= state.clip.loop ? std::floor(_fadeTime) : 0.0f;
    }
}

// Samples the playing state, and the fading one while it is still a state with a time of its own,
// then writes the blend by the fade's progress.
void Animator::WritePose() {
    if (_bindings.Empty()) {
        return;
    }
    _bindings.Sample(static_cast<std::size_t>(_state), ClipTime(_state, _time),
                     AnimatorBindings::Pose::Playing);
    if (_fadeState >= 0) {
        _bindings.Sample(static_cast<std::size_t>(_fadeState), ClipTime(_fadeState, _fadeTime),
                         AnimatorBindings::Pose::Fading);
    }
    _bindings.Write(TransitionProgress());
}

void Animator::Step(float dtSeconds) {
    const AnimatorState& state = _controller.states[static_cast<std::size_t>(_state)];
    const float from = _time;
    const float to = NextTime(state, from, dtSeconds, PlaybackRate());
    // The start counts only if the first movement is forwards. While time stands still, as at
    // speed 0, the mark stays, so an event at the start fires once playback begins to move.
    const bool includeFrom = _fresh && to > from;
    _fresh = _fresh && to == from;
    // Stored before the events fire: a handler may call Play, and a later write would overwrite
    // the time it set.
    _time = to;
    // After such a change the old times say nothing about the new state, so its transitions are
    // not tested.
    if (!FireEvents(from, to, includeFrom)) {
        return;
    }
    TakeTransition(from, to);
    // Wrapped last, because events and exit times need the unwrapped times: 4096.5 becomes 0.5. If
    // a transition was taken, _time is already 0 and this does nothing.
    if (state.clip.loop && std::fabs(_time) > kLoopTimeWrap) {
        _time -= std::floor(_time);
    }
}

void Animator::OnEnable() {
    GetRuntime().Animators().Register(*this);
    // Children may have come or gone while it was off.
    _bindings.Resolve(GetGameObject(), true);
}

void Animator::OnDisable() {
    GetRuntime().Animators().Unregister(*this);
    // With keepStateOnDisable the state, time and parameters stay and playback goes on from there
    // once enabled; without it the animator starts again from its first state.
    if (!keepStateOnDisable) {
        Rebind();
    }
}

}  // namespace engine
