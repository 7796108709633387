#pragma once

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "platform/HouseAdsFill.h"
#include "platform/desktop/RendererChoice.h"

namespace app {

// What the command line asked for.
struct AppOptions {
    std::optional<std::string> quickPlaySong;
    bool menu = false;  // the main menu on the player's record; a chosen song plays at once
    std::optional<std::string> difficulty;  // a catalogue difficulty's name; else the menu's
    std::optional<float> speed;             // overrides the difficulty's speed multiplier
    int windowWidth = 540;
    int windowHeight = 960;
    bool headless = false;
    std::optional<std::string> screenshotPath;
    float atSeconds = 5.0f;
    std::optional<double> audioOffsetMs;  // this run only, over the player's settings
    int fpsCap = 0;                       // 0: no cap beyond vsync
    bool vsync = true;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    bool frameStats = false;
    // --renderer, else $SPROUT_RENDERER, else auto; headless too (a GPU needs a display).
    platform::desktop::RendererChoice renderer = platform::desktop::RendererChoice::Auto;
    bool autoplay = false;
    std::optional<std::string> scriptPath;  // a UI script to run (src/app/README.md)
    std::optional<std::string> plantPose;   // developer: the plant alone, held in a pose
    bool settings = false;                  // developer: the settings screen alone
    std::optional<std::string> showScreen;  // developer: one reward screen over the scene
    platform::HouseAdsFill ads = platform::HouseAdsFill::Fill;
    engine::LogLevel logLevel = engine::LogLevel::Warning;  // the least the terminal shows
};

// Parses argv. Returns the exit code to leave with (0 after --help, 2 on a bad flag, with one
// line on stderr), or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& options);

}  // namespace app
