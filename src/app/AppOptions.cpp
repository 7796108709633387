/*
 * Declares the command line, parses it and copies the result into AppOptions. Plain values are
 * bound straight to the options, while the optional and textual ones land in local strings first
 * and are checked or converted after parsing. Flags that depend on one another, on the environment
 * or on a pattern are settled in that second half. The first problem ends the function with an
 * exit code; an empty result means the run may go on.
 */
#include "app/AppOptions.h"

#include "app/AdsOption.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "cli/Checks.h"
#include "cli/Tool.h"

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, AppOptions& o) {
    const cli::Tool tool("sprout");
    CLI::App cli{
        "Sprout: tap the notes as they reach the band; the song loops faster until you miss."};
    cli.get_formatter()->column_width(34);
    // These locals must outlive the parse, which writes into them. An empty string afterwards
    // counts as not given, so an empty --data-dir leaves the option unset just as a missing one
    // does.
    std::string quickPlay;
    std::string windowSize;
    std::string screenshot;
    std::string vsync = "on";
    std::string dataDir;
    std::string contentDir;
    auto* quickPlayOption =
        cli.add_option("--quick-play", quickPlay, "Start a level of this catalogue song at once");
    // Exclusion works on option pointers, so the options a flag excludes have to be added before
    // it. CLI11 applies it both ways: the order on the command line does not matter.
    auto* menuOption =
        cli.add_flag("--menu", o.menu,
                     "Open the main menu on your save file; the song you choose starts at once")
            ->excludes(quickPlayOption);
    std::string difficulty;
    float speed = 0.0f;
    cli.add_option("--difficulty", difficulty,
                   "Quick-play difficulty by catalogue name (default: the menu's, Normal)");
    // The onsets' look-ahead is 2 s over the speed: above about 1.6 a frame can step past an
    // onset before it is reported, and at 2 none ever is.
    cli.add_option("--speed", speed,
                   "Starting speed multiplier of the quick-play level, 0.5 to 1.6 (default: the "
                   "difficulty's)")
        ->check(cli::Finite(0.5, 1.6));
    cli.add_option("--window-size", windowSize, "Window size in points, WxH (default 540x960)");
    cli.add_flag("--headless", o.headless,
                 "Run without a window or sound device, frames of 1/60 s");
    cli.add_option("--screenshot", screenshot,
                   "Write the frame at --at seconds to this PNG and exit (drawn off screen, as "
                   "with --headless)")
        ->check(cli::OutputFile(".png"));
    cli.add_option("--at", o.atSeconds,
                   "Game time of the screenshot (headless: run length), seconds")
        ->check(cli::Finite(0.0, 3600.0));
    cli.add_option("--audio-offset-ms", o.audioOffsetMs,
                   "Extra delay of your audio output; the song clock reads that much earlier")
        ->check(cli::Finite(-500.0, 500.0));
    cli.add_option("--fps-cap", o.fpsCap, "Frames per second at most (0: none)")
        ->check(CLI::Range(0, 1000));
    cli.add_option("--vsync", vsync, "Wait for the display's refresh: on or off")
        ->check(CLI::IsMember({"on", "off"}));
    cli.add_option("--data-dir", dataDir,
                   "Where the save file lives (default: the user's data home)");
    cli.add_option("--content-dir", contentDir,
                   "Where catalogue.json and the songs are (default: $SPROUT_CONTENT_DIR, else "
                   "the build's content folder)");
    std::string renderer;
    cli.add_option("--renderer", renderer,
                   "What draws: auto (the GPU when one can be made, else software), gpu or "
                   "software (default: $SPROUT_RENDERER, else auto)")
        ->check(CLI::IsMember({"auto", "gpu", "software"}));
    cli.add_flag("--frame-stats", o.frameStats, "Print the update+render time per frame at exit");
    cli.add_flag("--autoplay", o.autoplay, "A bot taps every note (for screenshots and demos)");
    std::string script;
    cli.add_option("--script", script,
                   "Run a UI script: exit 0 when every step holds, 1 at the first that fails, 2 "
                   "for a bad script");
    std::string logLevel = "warning";
    cli.add_option("--log-level", logLevel,
                   "What the terminal shows: warning (default) or info (every log line)")
        ->check(CLI::IsMember({"warning", "info"}));
    auto* poseOption = cli.add_option("--plant-pose", o.plantPose,
                                      "Developer: show the plant alone in a pose (menu, seedling, "
                                      "half, dance0-5, crying, shower)");
    auto* showScreenOption =
        cli.add_option("--show-screen", o.showScreen,
                       "Developer: show one reward screen over the gameplay scene (results, win, "
                       "counter)");
    cli.add_flag("--settings", o.settings,
                 "Developer: open the settings screen (and its offset calibration) alone")
        ->excludes(quickPlayOption)
        ->excludes(menuOption)
        ->excludes(poseOption)
        ->excludes(showScreenOption);
    // Declared here rather than in an inner block because its callback runs inside the parse
    // below.
    AdsOption ads;
    ads.AddTo(cli);
    // A value here means the run ends now, for help or a bad flag; the options may be half filled
    // then.
    if (const auto exitCode = tool.Parse(cli, argc, argv)) {
        return exitCode;
    }
    if (!ads.Resolve(o.ads)) {
        return cli::kUsage;
    }
    if (!windowSize.empty()) {
        // The whole text must match, and at most five digits a side keep std::stoi far from
        // overflow. 540x960 gives 540 and 960; 64x9000 fits the pattern but is turned down by the
        // range check below.
        static const std::regex size(R"((\d{2,5})x(\d{2,5}))");
        std::smatch m;
        if (!std::regex_match(windowSize, m, size)) {
            return tool.Usage("--window-size wants WxH, like 540x960, not " + windowSize);
        }
        o.windowWidth = std::stoi(m[1]);
        o.windowHeight = std::stoi(m[2]);
        if (o.windowWidth < 64 || o.windowHeight < 64 || o.windowWidth > 8192 ||
            o.windowHeight > 8192) {
            return tool.Usage("--window-size must be from 64 to 8192 on each side, not " +
                              windowSize);
        }
    }
    if (!quickPlay.empty()) {
        o.quickPlaySong = quickPlay;
    }
    if (!screenshot.empty()) {
        // A picture of a given game time is a headless run: a window's frames are real time.
        o.screenshotPath = screenshot;
        o.headless = true;
    }
    if (!dataDir.empty()) {
        o.dataDir = dataDir;
    }
    if (!contentDir.empty()) {
        o.contentDir = contentDir;
    }
    if (!script.empty()) {
        o.scriptPath = script;
    }
    if (!difficulty.empty()) {
        o.difficulty = difficulty;
    }
    // A float has no empty state to test, so the parser is asked whether the flag was seen;
    // otherwise 0.0 would replace the difficulty's own multiplier.
    if (cli.count("--speed") > 0) {
        o.speed = speed;
    }
    // The environment counts only when the flag is absent. Its text has not been through the
    // flag's IsMember check, so it is parsed once here just to refuse an unknown word.
    if (renderer.empty()) {
        if (const char* fromEnvironment = std::getenv("SPROUT_RENDERER")) {
            renderer = fromEnvironment;
            if (!platform::desktop::ParseRendererChoice(renderer)) {
                return tool.Usage("SPROUT_RENDERER wants auto, gpu or software, not \"" + renderer +
                                  "\"");
            }
        }
    }
    // The result is dereferenced unchecked: a word from the environment was tested above, and one
    // from the flag is in the IsMember list. A word added to that list must therefore be known to
    // ParseRendererChoice as well.
    if (!renderer.empty()) {
        o.renderer = *platform::desktop::ParseRendererChoice(renderer);
    }
    // The membership checks leave two possible words for each of these flags, so one comparison
    // settles each.
    o.vsync = vsync == "on";
    o.logLevel = logLevel == "info" ? engine::LogLevel::Info : engine::LogLevel::Warning;
    return std::nullopt;
}

}  // namespace app
