#pragma once

#include <string>
#include <vector>

#include "engine/input/Key.h"

namespace app::script {

enum class Command {
    Wait,
    WaitFor,
    Tap,
    TapRail,
    Key,
    Autoplay,
    ExpectText,
    ExpectShown,
    ExpectHidden,
    Screenshot,
    List,
    Pause,
    Resume,
    Quit,
    State,
    Drop,
    PlantPose,
};

// What `autoplay` asks of the bot: on (it plays every note), off (no bot), miss (the bot stays
// but taps nothing, so notes go by).
enum class AutoplayMode { On, Off, Miss };

// One line of a script, checked: which command, its argument and its numbers.
struct ScriptStep {
    Command command = Command::Wait;
    int line = 0;
    std::string source;    // the step as written, for failure messages
    std::string argument;  // name, target, text or file
    double seconds = 0.0;  // wait; wait-for's timeout
    int rail = 0;
    engine::Key key = engine::Key::Space;
    AutoplayMode autoplay = AutoplayMode::On;
};

struct Script {
    std::vector<ScriptStep> steps;
};

}  // namespace app::script
