// The UI script language: what each line becomes, and which lines make a script bad before it
// runs (with the line and the reason).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/script/ScriptParser.h"

namespace {

using app::script::AutoplayMode;
using app::script::Command;
using app::script::ParseScript;
using app::script::Script;
using app::script::ScriptError;

TEST(ScriptParser, EachGoodLineBecomesItsStep) {
    struct Case {
        const char* line;
        Command command;
        const char* argument;
        // 0 for commands that take no time; a wait-for without a timeout gets 10.
        double seconds;
    };
    // A last number counts as the timeout only if a name is left before it: `wait-for Level lost
    // 4` waits 4 s for "Level lost", but `wait-for 3` waits 10 s for something called "3". Quotes
    // keep a number in the name, as in "loop 2". A # opens a comment after a space, but not inside
    // a word or quotes.
    const Case cases[] = {
        {"wait 2.5", Command::Wait, "", 2.5},
        {"wait 0", Command::Wait, "", 0.0},
        {"  wait\t+1e-1  ", Command::Wait, "", 0.1},
        {"wait-for GameplayUIController", Command::WaitFor, "GameplayUIController", 10.0},
        {"wait-for ResulstUIController 30", Command::WaitFor, "ResulstUIController", 30.0},
        // Unquoted, the rest of the line is the name, but a last number is the timeout.
        {"wait-for Level lost", Command::WaitFor, "Level lost", 10.0},
        {"wait-for Level lost 4", Command::WaitFor, "Level lost", 4.0},
        {"wait-for 3", Command::WaitFor, "3", 10.0},
        {R"(wait-for "loop 2")", Command::WaitFor, "loop 2", 10.0},
        {R"(wait-for "loop 2" 5)", Command::WaitFor, "loop 2", 5.0},
        {"tap Sunny Rows/_payToPlay", Command::Tap, "Sunny Rows/_payToPlay", 0.0},
        {R"(tap "Sunny Rows/_payToPlay")", Command::Tap, "Sunny Rows/_payToPlay", 0.0},
        {R"(tap "say \"hi\" \\ bye")", Command::Tap, R"(say "hi" \ bye)", 0.0},
        {"tap Sunny#Rows", Command::Tap, "Sunny#Rows", 0.0},  // a # inside a word is kept
        {"tap _play # the first song", Command::Tap, "_play", 0.0},
        {R"(expect-text "# 1")", Command::ExpectText, "# 1", 0.0},
        {"expect-text combo x", Command::ExpectText, "combo x", 0.0},
        {"expect-shown PauseFrame", Command::ExpectShown, "PauseFrame", 0.0},
        {"expect-hidden PauseFrame", Command::ExpectHidden, "PauseFrame", 0.0},
        {"screenshot shots/quick play.PNG", Command::Screenshot, "shots/quick play.PNG", 0.0},
        {"state out.json", Command::State, "out.json", 0.0},
        {"list", Command::List, "", 0.0},
        {"pause", Command::Pause, "", 0.0},
        {"resume", Command::Resume, "", 0.0},
        {"quit", Command::Quit, "", 0.0},
        {"plant-pose dance3", Command::PlantPose, "dance3", 0.0},
        {"drop \"Meadow Song.ogg\"", Command::Drop, "Meadow Song.ogg", 0.0},
    };
    for (const Case& c : cases) {
        ScriptError error;
        const std::optional<Script> script = ParseScript(c.line, error);
        // ASSERT rather than EXPECT, since the lines below dereference the optional and index the
        // first step; the first bad case therefore ends the whole test.
        ASSERT_TRUE(script) << c.line << ": " << error.Message();
        ASSERT_EQ(script->steps.size(), 1u) << c.line;
        const auto& step = script->steps[0];
        EXPECT_EQ(step.command, c.command) << c.line;
        EXPECT_EQ(step.argument, c.argument) << c.line;
        // The expected values are decimals such as 0.1, written `+1e-1` in the script, so they are
        // compared to within a few units in the last place.
        EXPECT_DOUBLE_EQ(step.seconds, c.seconds) << c.line;
        EXPECT_EQ(step.line, 1);
    }
}

TEST(ScriptParser, RailsKeysAndTheBotAreChecked) {
    ScriptError error;
    // Key names match in any of the cases used here (`d`, `Space`, `ESCAPE`), whereas a command is
    // case-sensitive: `Wait 1` is refused further down. Rails 0 and 2 are the two ends of the
    // accepted range.
    const auto script = ParseScript(
        "tap-rail 0\ntap-rail 2\nkey d\nkey Space\nkey ESCAPE\n"
        "autoplay on\nautoplay off\nautoplay miss\n",
        error);
    ASSERT_TRUE(script) << error.Message();
    ASSERT_EQ(script->steps.size(), 8u);
    EXPECT_EQ(script->steps[0].rail, 0);
    EXPECT_EQ(script->steps[1].rail, 2);
    EXPECT_EQ(script->steps[2].key, engine::Key::D);
    EXPECT_EQ(script->steps[3].key, engine::Key::Space);
    EXPECT_EQ(script->steps[4].key, engine::Key::Escape);
    EXPECT_EQ(script->steps[5].autoplay, AutoplayMode::On);
    EXPECT_EQ(script->steps[6].autoplay, AutoplayMode::Off);
    EXPECT_EQ(script->steps[7].autoplay, AutoplayMode::Miss);
}

TEST(ScriptParser, CommentsAndBlankLinesKeepTheLineNumbers) {
    ScriptError error;
    const auto script =
        ParseScript("# a demo\r\n\r\n   \n\twait 1 # settle\r\n# more\nexpect-text 0\n", error);
    ASSERT_TRUE(script) << error.Message();
    ASSERT_EQ(script->steps.size(), 2u);
    EXPECT_EQ(script->steps[0].line, 4);
    // The source is quoted in failure messages, so the tab, the comment and the carriage return
    // have been stripped from it.
    EXPECT_EQ(script->steps[0].source, "wait 1");
    EXPECT_EQ(script->steps[1].line, 6);
}

TEST(ScriptParser, ABadLineIsReportedWithItsNumberAndWhy) {
    struct Case {
        const char* text;
        const char* message;  // the start of the message
    };
    // nan and inf pass as numbers and are then refused as not finite, which is why their message
    // differs from that of `2s`. A last word that reads as a number is taken as the timeout even
    // when it is out of range: `wait-for Level lost -3` is an error, not a wait for that whole
    // text. The quit case names both lines, 4 for the stray step and 2 for the quit. A script
    // without steps has no line to blame, so its message carries no number.
    const Case cases[] = {
        {"wait", "script:1: wait: SECONDS must be a number of seconds (got \"\")"},
        {"wait 2s", "script:1: wait: SECONDS must be a number of seconds (got \"2s\")"},
        {"wait nan", "script:1: wait: SECONDS must be finite"},
        {"wait inf", "script:1: wait: SECONDS must be finite"},
        {"wait -1", "script:1: wait: SECONDS must not be negative"},
        {"wait 1e6", "script:1: wait: SECONDS must be at most 3600"},
        {"wait 1 2", "script:1: wait: SECONDS must be a number of seconds"},
        {"wait-for Level lost -3", "script:1: wait-for: TIMEOUT must not be negative"},
        {"wait-for Level lost inf", "script:1: wait-for: TIMEOUT must be finite"},
        {"wait-for \"Level lost\" soon",
         "script:1: wait-for: TIMEOUT must be a number of seconds (got \"soon\")"},
        {"wait-for", "script:1: wait-for: wants a name"},
        {"tap", "script:1: tap: wants a name"},
        {"drop", "script:1: drop: wants a name"},
        {"tap \"\"", "script:1: tap: wants a name, not \"\""},
        {"tap \"Sunny Rows", "script:1: tap: the quote of \"Sunny Rows is not closed"},
        {"tap \"Sunny\" Rows", "script:1: tap: unexpected \"Rows\" after the quoted name"},
        {"tap-rail 3", "script:1: tap-rail: wants a rail: 0, 1 or 2 (got \"3\")"},
        {"tap-rail -1", "script:1: tap-rail: wants a rail"},
        {"tap-rail one", "script:1: tap-rail: wants a rail"},
        {"key Hyper", "script:1: key: unknown key \"Hyper\"; the keys are A, B, C"},
        {"autoplay yes", "script:1: autoplay: wants on, off or miss (got \"yes\")"},
        {"screenshot shot.jpg", "script:1: screenshot: wants a FILE.png"},
        {"screenshot .png", "script:1: screenshot: wants a FILE.png"},
        {"state out.txt", "script:1: state: wants a FILE.json"},
        {"list widgets", "script:1: list: takes nothing (got \"widgets\")"},
        {"plant-pose dance6", "script:1: plant-pose: wants a pose: menu, seedling, half, dance0"},
        {"plant-pose", "script:1: plant-pose: wants a name"},
        {"quit now", "script:1: quit: takes nothing"},
        {"Wait 1", "script:1: unknown command \"Wait\"; the commands are wait wait-for"},
        {"# nothing\n\nwait 1\nclick _play", "script:4: unknown command \"click\""},
        {"wait 1\nquit\n# done\nwait 1", "script:4: nothing runs after quit (line 2)"},
        {"", "script: no steps"},
        {"# only a comment\n\n", "script: no steps"},
    };
    for (const Case& c : cases) {
        ScriptError error;
        // One bad line rejects the whole script, even when good steps come before it, as with
        // `wait 1` ahead of `click _play`. EXPECT lets the remaining cases run.
        EXPECT_FALSE(ParseScript(c.text, error)) << c.text;
        // Matching the start is enough, so the lists of keys, poses and commands can grow at their
        // end without touching this table.
        EXPECT_TRUE(error.Message().starts_with(c.message))
            << c.text << "\n  got:  " << error.Message() << "\n  want: " << c.message;
    }
}

TEST(ScriptParser, AFileThatIsNotAScriptIsBad) {
    ScriptError error;
    EXPECT_FALSE(app::script::LoadScript("/nonexistent/run.script", error));
    EXPECT_EQ(error.Message(), "script: cannot read /nonexistent/run.script");
    // A folder exists and may even open as a stream, so it gets a message of its own instead of
    // "cannot read".
    EXPECT_FALSE(app::script::LoadScript("/tmp", error));
    EXPECT_EQ(error.Message(), "script: /tmp is a folder, not a script");

    // The process id keeps test processes running at the same time from sharing the file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("sprout-script-" + std::to_string(getpid()) + ".png");
    // The length 16 is needed because the bytes contain zeros: built from the bare literal, the
    // string would end at the first one, after 8 bytes. Binary mode writes the line endings
    // unchanged.
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    EXPECT_FALSE(app::script::LoadScript(path.string(), error));
    // The refusal comes from the content, not the .png name: the first line reaches the parser and
    // is no known command.
    EXPECT_TRUE(error.Message().starts_with("script:1: unknown command")) << error.Message();
    std::filesystem::remove(path);
}

}  // namespace
