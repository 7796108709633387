// Animator controllers from JSON: the committed example, and a folder of broken files.
#include "boot/AnimatorControllerLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/view/SpriteRenderer.h"
#include "platform/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using boot::AnimatorControllerLoader;
using boot::AnimatorControllers;

// The texts of the warnings in log order; lines of other levels are left out, so counts made from
// this ignore them.
std::vector<std::string> Warnings(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.level == LogLevel::Warning) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

TEST(AnimatorControllerLoaderTest, TheExampleLoadsAndPlaysOnAModel) {
    platform::PosixFileSystem files;
    LogCapture log;
    const AnimatorControllers controllers =
        AnimatorControllerLoader(files).Load(SPROUT_TEST_ANIM_DIR);
    EXPECT_TRUE(Warnings(log).empty());
    // Controllers are keyed by file name without the extension, as Good.json becomes "Good"
    // further down.
    ASSERT_EQ(controllers.count("Example"), 1u);
    const AnimatorController& c = controllers.find("Example")->second;
    ASSERT_EQ(c.states.size(), 2u);
    EXPECT_EQ(c.states[0].speedParameter, "Speed");
    EXPECT_TRUE(c.states[0].clip.loop);
    EXPECT_EQ(c.states[0].clip.tracks.size(), 4u);  // a rotation and a scale of three
    ASSERT_EQ(c.transitions.size(), 2u);
    EXPECT_FLOAT_EQ(c.transitions[0].durationSeconds, 0.2f);
    EXPECT_TRUE(c.transitions[1].hasExitTime);

    // The animator sits on the root alone; the checks below read the stem and the leaf, so they
    // show that the tracks reach objects under it.
    Runtime runtime;
    GameObject& sprig = runtime.CreateObject("sprig");
    GameObject& stem = runtime.CreateObject("Stem", &sprig.GetTransform());
    GameObject& leaf = runtime.CreateObject("Leaf", &stem.GetTransform());
    SpriteRenderer& leafSprite = leaf.AddComponent<SpriteRenderer>();
    Animator& animator = sprig.AddComponent<Animator>();
    animator.SetController(c);
    std::vector<std::string> events;
    // The handler copies the name, as the loop variable is gone by the time an event fires.
    for (const char* name : {"OnSwayFinished", "OnDroopFinished"}) {
        animator.AddEventHandler(name, [&events, name] { events.emplace_back(name); });
    }
    for (int i = 0; i < 5; ++i) {
        runtime.Tick(0.1f);  // a quarter of the 2 s sway
    }
    EXPECT_NEAR(stem.GetTransform().LocalEulerAngles().z, 6.0f, 1e-3f);
    // Five more steps of 0.1 s bring the sway to 1 s, half of its length.
    for (int i = 0; i < 5; ++i) {
        runtime.Tick(0.1f);
    }
    EXPECT_NEAR(leaf.GetTransform().LocalScale().x, 1.1f, 1e-5f);
    EXPECT_NEAR(leaf.GetTransform().LocalScale().y, 0.9f, 1e-5f);
    animator.SetTrigger("Droop");
    // 20 steps of 0.05 s make 1 s: time for the droop to end and for the fade back to begin, but
    // not to finish.
    for (int i = 0; i < 20; ++i) {
        runtime.Tick(0.05f);
    }
    EXPECT_TRUE(animator.IsInState("Swaying"));  // drooped for 0.8 s, then back
    // The sway was 1 s into its 2 s when the trigger came, so it did not reach its own end and its
    // event is missing here.
    EXPECT_EQ(events, (std::vector<std::string>{"OnDroopFinished"}));
    // Fading back: the sway leaves the colour at rest (white).
    EXPECT_GT(leafSprite.color.g, 0.6f);
    EXPECT_LT(leafSprite.color.g, 1.0f);
    // Another 0.3 s lets the fade run out, after which the colour must be exactly at rest, not
    // just close to it.
    for (int i = 0; i < 6; ++i) {
        runtime.Tick(0.05f);
    }
    EXPECT_FLOAT_EQ(leafSprite.color.g, 1.0f);
    EXPECT_FLOAT_EQ(leafSprite.color.a, 1.0f);
}

// Gives each test an empty folder of its own to fill with controller files, and removes it
// afterwards.
class AnimatorControllerFolder : public testing::Test {
public:
    void SetUp() override {
        // Process id and test name together keep tests that run side by side out of each other's
        // folder.
        _dir = fs::temp_directory_path() /
               ("sprout-anim-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same id may have left, since a stray file would be
        // loaded too.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is closed and complete when this statement ends.
        std::ofstream(_dir / name) << text;
    }
    [[nodiscard]] std::string File(const std::string& name) const { return (_dir / name).string(); }

protected:
    fs::path _dir;
};

// A controller of one state whose clip has one track; `track` and `extra` replace parts of it.
std::string Controller(const std::string& track, const std::string& extra = "") {
    // The track lands inside the clip's list, while `extra` is spliced in after the states and so
    // must start with a comma. The clip is 2 s long and the parameters are one float and one
    // trigger, which the cases below rely on.
    return R"({"parameters": [{"name": "Speed", "type": "float"}, {"name": "Go", "type": "trigger"}],
  "clips": {"Grow": {"length": 2, "tracks": [)" +
           track + R"(]}},
  "states": [{"name": "Growing", "clip": "Grow", "speedParameter": "Speed"}])" +
           extra + "}";
}

// A track without a fault, for the cases whose fault lies elsewhere and for the file that must
// load.
const std::string kGoodTrack =
    R"({"path": "Stem", "property": "localScale.y", "keys": [{"time": 0, "value": 0}]})";

TEST_F(AnimatorControllerFolder, EachBadFileIsOneWarningAndTheRestLoad) {
    struct Case {
        const char* file;
        std::string text;
        // A part of the warning, looked for anywhere in the line.
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"Cut.json", "{\n  \"states\": [\n", "parse error at line 3, column 1"},
        {"Empty.json", "", "parse error at line 1, column 1"},
        {"List.json", "[]", "skipped: the file must be a JSON object"},
        {"Field.json", Controller(kGoodTrack, R"(, "transitons": [])"),
         "skipped: unknown field \"transitons\""},
        {"Property.json",
         Controller(
             R"({"path": "Stem", "property": "localSkew", "keys": [{"time": 0, "value": 0}]})"),
         "track 1 of clip \"Grow\": unknown property \"localSkew\""},
        {"Time.json",
         Controller(
             R"({"path": "Stem", "property": "alpha", "keys": [{"time": 1.5, "value": 0}]})"),
         "key 1 of track 1 of clip \"Grow\" (\"Stem\" alpha): time 1.5 is outside 0 to 1"},
        {"Order.json", Controller(R"({"path": "", "property": "alpha",
                        "keys": [{"time": 0.5, "value": 0}, {"time": 0.2, "value": 1}]})"),
         "key 2 of track 1 of clip \"Grow\" (\"\" alpha): keys must be in time order"},
        {"Interpolation.json",
         Controller(R"({"path": "Stem", "property": "alpha", "interpolation": "cubic",
                        "keys": [{"time": 0, "value": 0}]})"),
         "unknown interpolation \"cubic\" (step, linear or smooth)"},
        {"Vector.json",
         Controller(
             R"({"path": "Stem", "property": "localScale", "keys": [{"time": 0, "value": [1, 2]}]})"),
         "\"value\" must be a list of 3 numbers"},
        {"Clip.json", R"({"clips": {}, "states": [{"name": "Growing", "clip": "Grow"}]})",
         "state \"Growing\": no clip \"Grow\" in \"clips\""},
        {"Condition.json",
         Controller(
             kGoodTrack,
             R"(, "transitions": [{"to": "Growing", "conditions": [{"parameter": "Go", "mode": "greater"}]}])"),
         "condition 1 of transition 1: a bool or trigger is tested with \"if\" or \"ifNot\""},
        {"Always.json", Controller(kGoodTrack, R"(, "transitions": [{"to": "Growing"}])"),
         "transition 1: needs conditions or an exit time, or it is taken every frame"},
        {"Speed.json",
         R"({"clips": {"Grow": {"length": 1}}, "states": [{"name": "Growing", "clip": "Grow", "speedParameter": "Speed"}]})",
         "\"speedParameter\" \"Speed\" is not a float parameter"},
    };
    for (const Case& c : cases) {
        Write(c.file, c.text);
    }
    Write("Good.json", Controller(kGoodTrack));
    // Not a .json file, so it must give neither a controller nor a warning; the two counts below
    // would show either.
    Write("README.md", "not a controller");

    platform::PosixFileSystem files;
    LogCapture log;
    const AnimatorControllers controllers = AnimatorControllerLoader(files).Load(_dir.string());
    // Fatal, as the next line reads the first entry.
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers.begin()->first, "Good");
    const std::vector<std::string> warnings = Warnings(log);
    EXPECT_EQ(warnings.size(), cases.size());
    for (const Case& c : cases) {
        // The full path in the prefix ties a warning to its file, so their order does not matter.
        // As the number of warnings equals the number of cases, finding one for each case leaves
        // no file with two.
        const std::string start = "Animator controller " + File(c.file) + " skipped: ";
        const auto line = std::find_if(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return w.rfind(start, 0) == 0;
        });
        // Fatal, because the line is dereferenced next.
        ASSERT_NE(line, warnings.end()) << c.file;
        EXPECT_NE(line->find(c.fault), std::string::npos) << *line;
    }
}

TEST_F(AnimatorControllerFolder, AMissingFolderIsOneWarningAndNoControllers) {
    platform::PosixFileSystem files;
    LogCapture log;
    EXPECT_TRUE(AnimatorControllerLoader(files).Load(File("nowhere")).empty());
    // Must hold before the first warning is read by index.
    ASSERT_EQ(Warnings(log).size(), 1u);
    EXPECT_NE(Warnings(log)[0].find("Animator controllers not loaded: " + File("nowhere")),
              std::string::npos);
}

}  // namespace
