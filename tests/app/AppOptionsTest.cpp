// The command line: what each flag sets, and a clear exit code for a wrong one.
#include "app/AppOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the parser as main would, with a program name in front. The name goes in before any pointer
// is taken, because inserting moves the strings and would leave earlier pointers stale. The
// strings live in this function's own copy until the parser returns. An empty result means carry
// on; a number is the exit code.
std::optional<int> Parse(std::vector<std::string> args, app::AppOptions& o) {
    args.insert(args.begin(), "sprout");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(AppOptions, FlagsSetWhatTheySay) {
    app::AppOptions o;
    // Where the defaults are checked further down, these values differ from them (1080x1920
    // against 540x960, vsync off against on), so a flag that did nothing would be noticed.
    ASSERT_EQ(Parse({"--quick-play", "First Sprout", "--speed", "1.5", "--window-size", "1080x1920",
                     "--audio-offset-ms", "-25", "--fps-cap", "144", "--vsync", "off",
                     "--difficulty", "Hard", "--content-dir", "/c"},
                    o),
              std::nullopt);
    EXPECT_EQ(o.quickPlaySong, "First Sprout");
    EXPECT_EQ(o.speed, 1.5f);
    EXPECT_EQ(o.windowWidth, 1080);
    EXPECT_EQ(o.windowHeight, 1920);
    EXPECT_EQ(o.audioOffsetMs, -25.0);
    EXPECT_EQ(o.fpsCap, 144);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.difficulty, "Hard");
    EXPECT_EQ(o.contentDir, "/c");
    EXPECT_FALSE(o.headless);

    // A new object for each parse, so that nothing set by the flags above can pass for a default.
    app::AppOptions d;
    ASSERT_EQ(Parse({}, d), std::nullopt);
    EXPECT_EQ(d.windowWidth, 540);
    EXPECT_EQ(d.windowHeight, 960);
    EXPECT_FALSE(d.speed.has_value());  // the difficulty's own
    EXPECT_TRUE(d.vsync);
    EXPECT_EQ(d.logLevel, engine::LogLevel::Warning);  // the terminal shows warnings only

    app::AppOptions l;
    ASSERT_EQ(Parse({"--log-level", "info"}, l), std::nullopt);
    EXPECT_EQ(l.logLevel, engine::LogLevel::Info);

    app::AppOptions s;
    ASSERT_EQ(Parse({"--screenshot", "a.png", "--at", "3"}, s), std::nullopt);
    EXPECT_TRUE(s.headless);  // a picture of a game time is drawn off screen
    EXPECT_EQ(s.screenshotPath, "a.png");
    EXPECT_EQ(s.atSeconds, 3.0f);
}

TEST(AppOptions, AWrongFlagIsExitCodeTwo) {
    // The cases cover a missing part, one part too many, numbers out of range, unknown words, an
    // unknown flag and a flag without its value.
    const std::vector<std::vector<std::string>> wrong = {
        {"--window-size", "540"},
        {"--window-size", "10x10"},
        {"--window-size", "540x960x2"},
        {"--speed", "9"},
        {"--vsync", "maybe"},
        {"--fps-cap", "-1"},
        {"--audio-offset-ms", "5000"},
        {"--no-such-flag"},
        {"--at", "-1"},
        {"--speed", "nan"},  // NaN compares false with both ends of a range
        {"--at", "nan"},
        {"--audio-offset-ms", "inf"},
        {"--screenshot", "shot.jpg"},  // PNG is the only format written
        {"--screenshot", "/"},
        {"--log-level", "debug"},
        {"--log-level"},
    };
    // Options start afresh for each case. The message names just the flag, so the --window-size
    // cases read alike when one fails.
    for (const auto& args : wrong) {
        app::AppOptions o;
        EXPECT_EQ(Parse(args, o), 2) << args[0];
    }
    app::AppOptions o;
    // Capturing has to start before the parse, which prints the help. Its exit code is 0, unlike
    // the 2 of a wrong flag and the empty result of a normal start.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parse({"--help"}, o), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("--quick-play"), std::string::npos);
}

}  // namespace
