/*
 * Plays a checked script as a state machine driven by two calls a frame. RunSteps starts steps one
 * after another until one sets `_busy`. Waits then count game time in AfterFrame, while a tap or
 * key passes through Press, Pressed, Release and Released: BeforeFrame queues the input and
 * AfterFrame moves on once the frame has run. The first step starts in an AfterFrame, so
 * BeforeFrame has nothing to do before that. Fail skips all remaining steps, which makes Finished
 * true.
 */
#include "app/script/ScriptRunner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace app::script {

namespace {

// Frame durations add up in float steps; a wait of whole frames must not take one more.
constexpr double kTimeSlackSeconds = 1e-6;
// Enough of a failure's surroundings to see what went wrong, short enough for one line.
constexpr std::size_t kHintItems = 8;
// Length limit, in bytes, for one quoted text; kHintItems limits how many are listed.
constexpr std::size_t kHintChars = 60;

// Line breaks are written as \n and long texts are cut, so a failure stays on one line.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s.substr(0, kHintChars)) {
        out += ch == '\n' ? std::string_view("\\n") : std::string_view(&ch, 1);
    }
    out += s.size() > kHintChars ? "...\"" : "\"";
    return out;
}

// %g drops trailing zeros: 10.0 gives "10 s" and 0.5 gives "0.5 s".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::Runtime& runtime, Script script, ScriptHost host)
    : _runtime(runtime), _script(std::move(script)), _host(std::move(host)), _ui(runtime) {}

void ScriptRunner::BeforeFrame() {
    // Only Press and Release have input waiting to be queued; in the other states the frame runs
    // untouched.
    if (_current == nullptr || (_busy != Busy::Press && _busy != Busy::Release)) {
        return;
    }
    const bool down = _busy == Busy::Press;
    engine::Input& input = _runtime.GetInput();
    if (_touch) {
        // Both halves use the same finger and the point stored when the step started, so the
        // finger lifts where it pressed even if the widget has moved since.
        input.QueueTouch({kFingerId, _tapPoint,
                          down ? engine::TouchPhase::Began : engine::TouchPhase::Ended,
                          _runtime.GetTime().TimeSinceStartPrecise()});
    } else {
        input.QueueKey(_current->key, down, _runtime.GetTime().TimeSinceStartPrecise());
    }
    // Marks the input as queued. Without this change the next BeforeFrame would send the same
    // press again.
    _busy = down ? Busy::Pressed : Busy::Released;
}

void ScriptRunner::AfterFrame() {
    if (Finished()) {
        return;
    }
    // A step starts after its frame's time has been counted, so a wait begins with the next frame:
    // `wait 0.1` at 1/60 s a frame ends on the sixth.
    const double dt = _runtime.GetTime().DeltaTime();
    switch (_busy) {
        case Busy::Waiting:
            _elapsedSeconds += dt;
            if (_elapsedSeconds >= _current->seconds - kTimeSlackSeconds) {
                _busy = Busy::No;
            }
            break;
        case Busy::WaitingFor:
            _elapsedSeconds += dt;
            // Looked at before the timeout, so a name that appears on the very last frame still
            // counts.
            if (_ui.IsShown(_current->argument)) {
                _busy = Busy::No;
            } else if (_elapsedSeconds >= _current->seconds - kTimeSlackSeconds) {
                Fail(*_current, Quoted(_current->argument) + " not shown within " +
                                    Seconds(_current->seconds) + ShownTextsHint());
                return;
            }
            break;
        case Busy::Pressed:
            // The lift is left to the next BeforeFrame, so the game runs one whole frame with the
            // finger or key down.
            _busy = Busy::Release;
            break;
        case Busy::Released:
            _busy = Busy::No;
            break;
        // No is the state of the first call, which falls through to start the script. Press and
        // Release wait for BeforeFrame and stay as they are.
        case Busy::No:
        case Busy::Press:
        case Busy::Release:
            break;
    }
    // The step after a finished wait or tap starts in this same frame, not one later.
    if (_busy == Busy::No) {
        RunSteps();
    }
}

void ScriptRunner::RunSteps() {
    // Steps that take no frames leave `_busy` at No, so `expect-shown`, `screenshot` and `list` in
    // a row all see the same frame.
    while (_busy == Busy::No && _next < _script.steps.size()) {
        // Points into `_script.steps`, which must not change during the run. `_next` moves on
        // first, so it already names the following step while this one is busy.
        _current = &_script.steps[_next++];
        if (!Start(*_current)) {
            return;
        }
    }
    // A script ending in a wait or tap is still busy here the first time; AfterFrame calls again
    // when it is done, with no steps left, and the line is logged then.
    if (Finished() && !_failed) {
        engine::Log::InfoFormat("script: every step held (%zu)", _script.steps.size());
    }
}

// True means the step is done or has begun; `_busy` tells which. False comes only after Fail has
// been called.
bool ScriptRunner::Start(const ScriptStep& step) {
    const std::string& name = step.argument;
    std::string error;
    switch (step.command) {
        case Command::Wait:
            _elapsedSeconds = 0.0;
            // A wait of 0 takes no frame.
            _busy = step.seconds > 0.0 ? Busy::Waiting : Busy::No;
            return true;
        case Command::WaitFor:
            _elapsedSeconds = 0.0;
            // If the name is already shown, `_busy` stays No and the next step starts at once.
            if (_ui.IsShown(name)) {
                return true;
            }
            // A timeout of 0 is a check of this frame alone, so it fails here instead of waiting
            // for another.
            if (step.seconds <= 0.0) {
                Fail(step, Quoted(name) + " is not shown" + ShownTextsHint());
                return false;
            }
            _busy = Busy::WaitingFor;
            return true;
        case Command::Tap: {
            engine::Selectable* widget = _ui.FindWidget(name);
            if (widget == nullptr) {
                Fail(step, "no shown, interactable widget is named or shows " + Quoted(name) +
                               WidgetsHint());
                return false;
            }
            const engine::Vector2 centre = ShownUi::Centre(*widget);
            // The press goes where a finger would; refuse a tap a player could not make.
            if (engine::Selectable* reached = _runtime.UI().SelectableAt(centre);
                reached != widget) {
                char at[48];
                std::snprintf(at, sizeof at, "(%.0f, %.0f)", static_cast<double>(centre.x),
                              static_cast<double>(centre.y));
                Fail(step, "a press at its centre " + std::string(at) +
                               (reached != nullptr
                                    ? " reaches " + ShownUi::PathOf(reached->GetGameObject())
                                    : std::string(" reaches nothing that takes clicks")) +
                               " instead of " + ShownUi::PathOf(widget->GetGameObject()));
                return false;
            }
            _touch = true;
            _tapPoint = centre;
            // Only prepared here, since this frame has already run; the next BeforeFrame queues
            // the press.
            _busy = Busy::Press;
            return true;
        }
        case Command::TapRail: {
            // An unset hook and a hook without a point both give an empty optional and share one
            // message.
            const std::optional<engine::Vector2> point =
                _host.railPoint ? _host.railPoint(step.rail) : std::nullopt;
            if (!point) {
                Fail(step, "no rail to tap: no level plays");
                return false;
            }
            _touch = true;
            _tapPoint = *point;
            _busy = Busy::Press;
            return true;
        }
        case Command::Key:
            // Makes BeforeFrame send the step's key instead of a touch.
            _touch = false;
            _busy = Busy::Press;
            return true;
        case Command::Autoplay:
            // A missing hook and a hook that returns false fail with the same text.
            if (!_host.autoplay || !_host.autoplay(step.autoplay)) {
                Fail(step, "no level plays, so there is no bot to switch");
                return false;
            }
            return true;
        case Command::ExpectText:
            if (_ui.FindText(name) == nullptr) {
                Fail(step, "no shown text contains " + Quoted(name) + ShownTextsHint());
                return false;
            }
            return true;
        case Command::ExpectShown:
            if (!_ui.IsShown(name)) {
                Fail(step, "no shown panel, object or text is " + Quoted(name) + ShownTextsHint());
                return false;
            }
            return true;
        case Command::ExpectHidden:
            // A name that matches nothing also passes, so a misspelt one does not fail this step.
            if (_ui.IsShown(name)) {
                Fail(step, Quoted(name) + " is shown");
                return false;
            }
            return true;
        case Command::Screenshot:
            if (!_host.screenshot) {
                Fail(step, "this run draws no frames");
                return false;
            }
            if (!_host.screenshot(name, error)) {
                Fail(step, error);
                return false;
            }
            return true;
        case Command::List: {
            std::vector<std::string> widgets;
            _ui.ListWidgets(widgets);
            for (const std::string& line : widgets) {
                std::fprintf(out, "%s\n", line.c_str());
            }
            if (widgets.empty()) {
                std::fprintf(out, "(no shown, interactable widgets)\n");
            }
            // Pushes the listing out now, so it can be read while the run goes on even when `out`
            // is a buffered pipe or file.
            std::fflush(out);
            return true;
        }
        case Command::Pause:
        case Command::Resume:
            if (_host.pause) {
                _host.pause(step.command == Command::Pause);
            } else {
                _runtime.SendApplicationPause(step.command == Command::Pause);
            }
            return true;
        case Command::Quit:
            if (_host.quit) {
                _host.quit();
            } else {
                _runtime.SendApplicationQuit();
            }
            // Set on both paths, whether the hook or the runtime was told.
            _quitSent = true;
            return true;
        case Command::Drop:
            if (!_host.drop) {
                Fail(step, "this run takes no dropped files");
                return false;
            }
            _host.drop(name);
            return true;
        case Command::PlantPose:
            if (!_host.plantPose || !_host.plantPose(name)) {
                Fail(step, "no level plays, so there is no plant to pose");
                return false;
            }
            return true;
        case Command::State:
            if (!WriteState(name, error)) {
                Fail(step, error);
                return false;
            }
            return true;
    }
    return true;
}

// Clearing `_busy` and moving `_next` past the end are both needed: Finished tests the two, and a
// leftover WaitingFor would keep the run alive.
void ScriptRunner::Fail(const ScriptStep& step, const std::string& why) {
    std::fprintf(err, "script:%d: %s: %s\n", step.line, step.source.c_str(), why.c_str());
    std::fflush(err);
    _failed = true;
    _busy = Busy::No;
    _next = _script.steps.size();
}

std::string ScriptRunner::ShownTextsHint() {
    std::vector<std::string> texts;
    _ui.ShownTexts(texts);
    if (texts.empty()) {
        return "; no text is shown";
    }
    // A text drawn twice (with its shadow) is named once.
    std::vector<std::string> distinct;
    // Keeps the order of first appearance. The strings can be moved out because `texts` is not
    // used again.
    for (std::string& text : texts) {
        if (std::find(distinct.begin(), distinct.end(), text) == distinct.end()) {
            distinct.push_back(std::move(text));
        }
    }
    std::string hint = "; shown texts:";
    for (std::size_t i = 0; i < distinct.size() && i < kHintItems; ++i) {
        hint += (i == 0 ? " " : ", ") + Quoted(distinct[i]);
    }
    // With ten distinct texts, eight are listed and ", ..." stands for the other two.
    return distinct.size() > kHintItems ? hint + ", ..." : hint;
}

std::string ScriptRunner::WidgetsHint() {
    std::vector<std::string> widgets;
    _ui.ListWidgets(widgets);
    if (widgets.empty()) {
        return "; none is shown";
    }
    std::string hint = "; shown:";
    for (std::size_t i = 0; i < widgets.size() && i < kHintItems; ++i) {
        std::string item = widgets[i];
        // Replaces the first tab of a listed widget with a space, so the hint reads as plain text;
        // `list` itself prints the tab.
        if (const std::size_t tab = item.find('\t'); tab != std::string::npos) {
            item.replace(tab, 1, " ");
        }
        hint += (i == 0 ? " " : ", ") + item;
    }
    return widgets.size() > kHintItems ? hint + ", ..." : hint;
}

bool ScriptRunner::WriteState(const std::string& path, std::string& error) {
    nlohmann::json state;
    std::vector<std::string> panels;
    _ui.ShownPanels(panels);
    // Written in every run, and as an empty array when no panel is shown; the game's own values
    // need the `state` hook.
    state["shownPanels"] = panels;
    if (_host.state) {
        const GameState game = _host.state();
        auto put = [&state](const char* key, const auto& value) {
            // An unset field gets no key at all, so a reader can tell "not there" from a value of
            // 0.
            if (value) {
                state[key] = *value;
            }
        };
        put("song", game.song);
        put("score", game.score);
        put("combo", game.combo);
        put("health", game.health);
        put("loopCount", game.loopCount);
        put("gems", game.gems);
    }
    // Replaces an earlier file of that name. A failed open is not tested here: the stream stays
    // failed and the check after close reports it.
    std::ofstream file(path, std::ios::trunc);
    // A name that is not UTF-8 must not lose the whole file.
    file << state.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Closed before the test, because buffered text may reach the disk only now and a failure to
    // write it would otherwise go unseen.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace app::script
