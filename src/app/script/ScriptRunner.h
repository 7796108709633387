#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/script/ScriptStep.h"
#include "app/script/ShownUi.h"
#include "engine/core/Math.h"

namespace engine {
class Runtime;
}

namespace app::script {

// What `state` writes beside the shown panels; a field the running game does not have is left
// out of the file.
struct GameState {
    std::optional<float> score;
    std::optional<float> combo;
    std::optional<std::int32_t> health;
    std::optional<std::int32_t> loopCount;
    std::optional<std::string> song;
    std::optional<std::int32_t> gems;
};

// What a script needs of the application beyond the runtime. Every hook is optional: a step
// that needs a missing one fails saying so.
struct ScriptHost {
    using Screenshot = std::function<bool(const std::string& path, std::string& error)>;
    // Saves the frame just drawn as PNG.
    Screenshot screenshot;
    // The screen point of a rail's band centre, where a finger taps it.
    std::function<std::optional<engine::Vector2>(int rail)> railPoint;
    // Switches the level's bot; false when nothing plays.
    std::function<bool(AutoplayMode mode)> autoplay;
    std::function<GameState()> state;
    // Puts the level's plant in a pose (PlantPoseSession's); false when nothing plays.
    std::function<bool(const std::string& pose)> plantPose;
    // The application's pause notification and the end of the run; unset, the runner sends the
    // notifications to the runtime itself.
    std::function<void(bool paused)> pause;
    std::function<void()> quit;
    // A file dropped on the window (it joins the player's library).
    std::function<void(const std::string& path)> drop;
};

// Runs a checked script on a runtime, frame by frame, as the application's loop calls it:
// BeforeFrame right before each Tick queues that frame's input (a tap presses in one frame and
// lifts in the next, through engine::Input, so the UI's hit-testing and the game's tap detector
// decide what it touches); AfterFrame right after each Tick counts the frame's game time and
// runs the steps that take no frames. The first step that fails prints
// "script:LINE: STEP: why" and ends the run with exit code 1.
class ScriptRunner {
public:
    // Far above the bot's and the desktop's finger numbers, so their touches never meet.
    static constexpr std::int32_t kFingerId = 1 << 20;

    ScriptRunner(engine::Runtime& runtime, Script script, ScriptHost host);

    void BeforeFrame();
    void AfterFrame();

    [[nodiscard]] bool Finished() const {
        return _next >= _script.steps.size() && _busy == Busy::No;
    }
    // 0 while every step held, 1 after one failed.
    [[nodiscard]] int ExitCode() const { return _failed ? 1 : 0; }
    // Whether the script quit the game (the application must not send the notification again).
    [[nodiscard]] bool QuitSent() const { return _quitSent; }

    // Where `list` and failures go (stdout and stderr by default).
    std::FILE* out = stdout;
    std::FILE* err = stderr;

private:
    enum class Busy { No, Waiting, WaitingFor, Press, Pressed, Release, Released };

    void RunSteps();
    // Starts a step; false when it failed.
    bool Start(const ScriptStep& step);
    void Fail(const ScriptStep& step, const std::string& why);
    [[nodiscard]] std::string ShownTextsHint();
    [[nodiscard]] std::string WidgetsHint();
    bool WriteState(const std::string& path, std::string& error);

    engine::Runtime& _runtime;
    Script _script;
    ScriptHost _host;
    ShownUi _ui;
    std::size_t _next = 0;
    const ScriptStep* _current = nullptr;
    Busy _busy = Busy::No;
    double _elapsedSeconds = 0.0;
    bool _touch = false;  // the press is a touch (else a key)
    engine::Vector2 _tapPoint;
    bool _failed = false;
    bool _quitSent = false;
};

}  // namespace app::script
