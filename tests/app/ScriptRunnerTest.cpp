// The script runner on a small menu built from the engine's UI widgets: taps go through the real
// input path and the UI's hit-testing, names resolve as a player reads the screen, waits count
// game time, and a failing step says where and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "app/script/ScriptParser.h"
#include "app/script/ScriptRunner.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;
using app::script::ScriptHost;
using app::script::ScriptRunner;

// Each Tick in these tests advances the game by this much, so 60 frames make one second; the
// expected frame counts below rest on it.
constexpr float kFrame = 1.0f / 60.0f;

// A panel the way the screens will name theirs.
class SongListPanel final : public Component {
public:
    using Component::Component;
    // This name is what scripts look for (`wait-for SongListPanel`) and what the state file lists
    // under shownPanels. Recorder declares none.
    ENGINE_COMPONENT_NAME(SongListPanel)
};

// What the application heard, and which touches and keys reached the frame's input.
class Recorder final : public Component {
public:
    using Component::Component;
    void Update() override {
        for (const Touch& t : GetRuntime().GetInput().Touches()) {
            // The touch is stored with its frame number, so a test can check that press and lift
            // fall in consecutive frames.
            touches.push_back({GetRuntime().GetTime().FrameCount(), t});
        }
        if (GetRuntime().GetInput().GetKeyDown(Key::Escape)) {
            escapeDownFrame = GetRuntime().GetTime().FrameCount();
        }
        if (GetRuntime().GetInput().GetKeyUp(Key::Escape)) {
            escapeUpFrame = GetRuntime().GetTime().FrameCount();
        }
    }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationQuit() override { ++quits; }

    std::vector<std::pair<std::int64_t, Touch>> touches;
    // -1 means not seen. If neither edge arrived, the test's `up == down + 1` compares -1 with 0
    // and still fails.
    std::int64_t escapeDownFrame = -1;
    std::int64_t escapeUpFrame = -1;
    std::vector<bool> pauses;
    int quits = 0;
};

class ScriptRunnerTest : public testing::Test {
protected:
    // Also called by hand in the middle of a test, once the three root objects it creates
    // (Recorder, Menu, Popup) have been destroyed. It does not reset the click counters.
    void SetUp() override {
        runtime.GetScreen().SetSize(200, 400);
        recorder = &runtime.CreateObject("Recorder").AddComponent<Recorder>();

        menu = &runtime.CreateObject("Menu");
        menu->AddComponent<Canvas>();
        panel = &menu->AddComponent<SongListPanel>();
        // On the 400 high screen the rows cover y 280 to 340 and 200 to 260, clear of each other
        // and of the play button below them.
        Row("Sunny Rows", 0.7f, sunnyPays);
        Row("Rain Garden", 0.5f, rainPays);
        // On the 200 by 400 screen these anchors give x 20 to 180 and y 40 to 80, so the centre is
        // (100, 60), the point quoted in the blocked-tap message below.
        play = &ButtonIn(*menu, "_play", {0.1f, 0.1f}, {0.9f, 0.2f}, "<b>Play</b>");
        play->AddListener([this] { ++plays; });

        popup = &runtime.CreateObject("Popup");
        // Sorted above the menu, so once the popup is active its full-screen shade takes the
        // presses meant for the menu.
        popup->AddComponent<Canvas>().sortingOrder = 10;
        group = &popup->AddComponent<CanvasGroup>();
        GameObject& shade = Area(*popup, "Shade", {0, 0}, {1, 1});
        shade.AddComponent<Image>().color = {0, 0, 0, 0.5f};
        ButtonIn(*popup, "Close", {0.6f, 0.9f}, {0.95f, 0.98f}, "Close").AddListener([this] {
            popup->SetActive(false);
        });
        // Starts hidden; otherwise the shade would block the taps on the menu.
        popup->SetActive(false);
    }

    GameObject& Area(GameObject& parent, const char* name, Vector2 min, Vector2 max) {
        GameObject& o = runtime.CreateObject(name, &parent.GetTransform());
        auto& rect = o.AddComponent<RectTransform>();
        // Anchors are fractions of the parent, and with zero size delta and position the rectangle
        // is exactly the area between them.
        rect.SetAnchors(min, max);
        rect.SetSizeDelta({0, 0});
        rect.SetAnchoredPosition({0, 0});
        return o;
    }
    Text& Label(GameObject& parent, const char* name, const char* text) {
        auto& label = Area(parent, name, {0, 0}, {1, 1}).AddComponent<Text>();
        label.SetText(text);
        // The label fills its button, so it stays out of hit-testing and the press lands on the
        // button's image.
        label.raycastTarget = false;
        return label;
    }
    Button& ButtonIn(GameObject& parent, const char* name, Vector2 min, Vector2 max,
                     const char* text) {
        GameObject& o = Area(parent, name, min, max);
        o.AddComponent<Image>();
        auto& button = o.AddComponent<Button>();
        Label(o, "Label", text);
        return button;
    }
    // A song entry: its title on the left, a price button on the right.
    void Row(const char* song, float y, int& pays) {
        GameObject& row = Area(*menu, song, {0, y}, {1, y + 0.15f});
        row.SetName(std::string("Entry ") + song);  // found by what it shows, not its name
        Label(Area(row, "Title", {0, 0}, {0.6f, 1}), "Text", song);
        // `pays` is captured by reference and the listener outlives this call, so it has to be a
        // counter that lives as long as the fixture. Both rows name their button `_payToPlay`,
        // which is why scripts need the row's title in front of it.
        ButtonIn(row, "_payToPlay", {0.6f, 0}, {1, 1}, "100").AddListener([&pays] { ++pays; });
    }

    // Runs the script to its end (or maxFrames) with the runner's output captured.
    int Run(const std::string& text, int maxFrames = 2000) {
        app::script::ScriptError error;
        auto script = app::script::ParseScript(text, error);
        EXPECT_TRUE(script) << error.Message();
        if (!script) {
            return 2;
        }
        // Each call gets a new runner, counting lines from 1 again, but the runtime and the menu
        // carry over from the previous call in the same test.
        ScriptRunner runner(runtime, std::move(*script), host);
        char* outText = nullptr;
        char* errText = nullptr;
        std::size_t outSize = 0;
        std::size_t errSize = 0;
        runner.out = open_memstream(&outText, &outSize);
        runner.err = open_memstream(&errText, &errSize);
        frames = 0;
        // The runner brackets each Tick with BeforeFrame and AfterFrame. The frame limit ends a
        // script that never finishes; 2000 frames are about 33 s of game time, so a longer wait
        // needs a larger maxFrames.
        while (!runner.Finished() && frames < maxFrames) {
            runner.BeforeFrame();
            runtime.Tick(kFrame);
            runner.AfterFrame();
            ++frames;
        }
        // open_memstream sets the pointers and sizes reliably only on a flush or close, so both
        // streams are closed before the text is copied. The buffers then belong to the caller and
        // must be freed.
        std::fclose(runner.out);
        std::fclose(runner.err);
        out.assign(outText, outSize);
        err.assign(errText, errSize);
        std::free(outText);
        std::free(errText);
        // Tells a run cut off by the frame limit from one that ended; the exit code alone would
        // not show it.
        EXPECT_TRUE(runner.Finished()) << text;
        return runner.ExitCode();
    }

    Runtime runtime;
    ScriptHost host;
    // Raw pointers into objects the runtime owns; destroying those objects leaves the pointers
    // dangling until SetUp fills them again.
    Recorder* recorder = nullptr;
    GameObject* menu = nullptr;
    SongListPanel* panel = nullptr;
    Button* play = nullptr;
    GameObject* popup = nullptr;
    CanvasGroup* group = nullptr;
    int plays = 0;
    int sunnyPays = 0;
    int rainPays = 0;
    int frames = 0;
    std::string out;
    std::string err;
};

TEST_F(ScriptRunnerTest, TapsFindWidgetsByNameByTextAndByPath) {
    // The row objects are called "Entry Rain Garden" and "Entry Sunny Rows", so the first half of
    // each path is found through the title shown in the row. The second half may be the button's
    // name or its text, "100".
    EXPECT_EQ(Run("tap _play\ntap Play\ntap Rain Garden/_payToPlay\ntap \"Sunny Rows/100\""), 0)
        << err;
    EXPECT_EQ(plays, 2);  // by its name, then by its (rich) text
    EXPECT_EQ(rainPays, 1);
    EXPECT_EQ(sunnyPays, 1);
    // One frame runs before the first step; each tap presses in one frame and lifts in the next.
    EXPECT_EQ(frames, 1 + 4 * 2);
    ASSERT_EQ(recorder->touches.size(), 8u);
    const auto& [pressFrame, press] = recorder->touches[0];
    const auto& [liftFrame, lift] = recorder->touches[1];
    EXPECT_EQ(press.phase, TouchPhase::Began);
    EXPECT_EQ(lift.phase, TouchPhase::Ended);
    EXPECT_EQ(liftFrame, pressFrame + 1);
    EXPECT_EQ(press.position, play->GetRectTransform().ScreenRect().Center());
}

TEST_F(ScriptRunnerTest, ATapAPlayerCouldNotMakeFails) {
    struct Case {
        const char* step;
        // Runs after the menu has been rebuilt. The lambdas capture `this` and read the pointers
        // when called, so they act on the new objects.
        std::function<void()> arrange;
        const char* why;
    };
    // Names and texts must match whole: "Pay" finds neither `_payToPlay` nor "Play", and "Garden"
    // does not stand for "Rain Garden". Only expect-text accepts a part of a text.
    const Case cases[] = {
        {"tap Pay", [] {},
         "no shown, interactable widget is named or shows \"Pay\"; shown: "
         "Menu/Entry Sunny Rows/_payToPlay \"100\""},
        {"tap _play", [this] { play->interactable = false; },
         "no shown, interactable widget is named or shows \"_play\""},
        {"tap _play", [this] { menu->AddComponent<CanvasGroup>().interactable = false; },
         "no shown, interactable widget"},
        {"tap Close",
         [this] {
             popup->SetActive(true);
             group->SetAlpha(0.0f);
         },
         "no shown, interactable widget is named or shows \"Close\""},
        {"tap Garden/_payToPlay", [] {}, "no shown, interactable widget"},
        // The popup's shade covers the menu: the press would land on the popup.
        {"tap _play", [this] { popup->SetActive(true); },
         "a press at its centre (100, 60) reaches nothing that takes clicks instead of "
         "Menu/_play"},
    };
    for (const Case& c : cases) {
        // A fresh menu on the same runtime.
        for (GameObject* root : {menu, popup, &recorder->GetGameObject()}) {
            // The recorder goes too, because SetUp creates another one. A root object added to
            // SetUp has to be added to this list, or copies pile up from case to case.
            runtime.Destroy(*root);
        }
        runtime.Tick(kFrame);
        SetUp();
        c.arrange();
        EXPECT_EQ(Run(std::string("wait 0.1\n") + c.step), 1) << c.step;
        const std::string want = std::string("script:2: ") + c.step + ": " + c.why;
        EXPECT_TRUE(err.starts_with(want)) << "got:  " << err << "want: " << want;
        // The counter is not reset between cases, so one click that gets through fails this case
        // and those after it.
        EXPECT_EQ(plays, 0) << c.step;
    }
}

TEST_F(ScriptRunnerTest, ShownMeansActiveVisibleAndOnAnEnabledCanvas) {
    EXPECT_EQ(Run("expect-shown SongListPanel\nexpect-shown Rain Garden\nexpect-text Gard\n"
                  "expect-text Play\nexpect-shown _play\nexpect-hidden Popup\n"
                  "expect-hidden Close\nexpect-hidden Nothing of that name"),
              0)
        << err;

    popup->SetActive(true);
    group->SetAlpha(0.0f);  // there, but not seen
    EXPECT_EQ(Run("expect-hidden Close"), 0) << err;
    group->SetAlpha(0.5f);
    EXPECT_EQ(Run("expect-shown Close"), 0) << err;

    menu->GetTransform().Find("Entry Sunny Rows")->GetGameObject().SetActive(false);
    // Just the label turns invisible: the text "Play" can no longer be found, while the button
    // `_play` still counts as shown.
    play->GetGameObject().GetComponentInChildren<Text>()->color.a = 0.0f;
    EXPECT_EQ(Run("expect-hidden Sunny Rows\nexpect-hidden Play\nexpect-shown _play"), 0) << err;
    menu->SetActive(false);
    EXPECT_EQ(Run("expect-hidden SongListPanel\nexpect-hidden _play"), 0) << err;

    // The menu is off by now and the popup is still up at half alpha, so "Close" is the first text
    // listed.
    EXPECT_EQ(Run("expect-text Sunny"), 1);
    EXPECT_TRUE(
        err.starts_with("script:1: expect-text Sunny: no shown text contains \"Sunny\"; "
                        "shown texts: \"Close\""))
        << err;
}

TEST_F(ScriptRunnerTest, WaitsCountGameTime) {
    // The panel shows after half a second of game time.
    menu->SetActive(false);
    // The timer sits on the recorder, whose object stays active while the menu is off. The 100 s
    // repeat is far beyond this test, so the menu is not shown a second time.
    recorder->InvokeRepeating([this] { menu->SetActive(true); }, 0.5f, 100.0f);
    EXPECT_EQ(Run("wait-for SongListPanel 2\nwait 1"), 0) << err;
    // Half a second is 30 frames and the wait of 1 s is 60.
    EXPECT_EQ(frames, 30 + 60);

    menu->SetActive(false);
    EXPECT_EQ(Run("wait-for SongListPanel 0.25"), 1);
    // One frame before the first step, then 0.25 s at 60 frames a second, which is 15.
    EXPECT_EQ(frames, 1 + 15);
    EXPECT_TRUE(
        err.starts_with("script:1: wait-for SongListPanel 0.25: \"SongListPanel\" not "
                        "shown within 0.25 s"))
        << err;
}

TEST_F(ScriptRunnerTest, AWaitForAScreenAllocatesNothingPerFrame) {
    popup->SetActive(true);
    app::script::ScriptError error;
    // A name that is never shown here, so the search runs in each frame. The timeout of 3 s is 180
    // frames, more than the 10 + 120 run below, so the runner is still waiting at the end.
    auto script = app::script::ParseScript("wait-for ResulstUIController 3", error);
    ASSERT_TRUE(script);
    ScriptRunner runner(runtime, std::move(*script), host);
    // Warm-up: allocations made in the first frames are left out of the count.
    for (int i = 0; i < 10; ++i) {
        runner.BeforeFrame();
        runtime.Tick(kFrame);
        runner.AfterFrame();
    }
    // Counts from here on, and the loop includes the Tick, so the engine's own frame has to be
    // free of allocations as well.
    bench::AllocationScope scope;
    for (int i = 0; i < 120; ++i) {
        runner.BeforeFrame();
        runtime.Tick(kFrame);
        runner.AfterFrame();
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_FALSE(runner.Finished());
}

TEST_F(ScriptRunnerTest, RailsKeysAndTheApplicationsNotifications) {
    // Puts rails 0, 1 and 2 at x 50, 100 and 150, so `tap-rail 2` must press at (150, 80).
    host.railPoint = [](int rail) {
        return std::optional<Vector2>(Vector2{50.0f + 50.0f * static_cast<float>(rail), 80.0f});
    };
    EXPECT_EQ(Run("tap-rail 2\nkey escape\npause\nresume\nquit"), 0) << err;
    ASSERT_EQ(recorder->touches.size(), 2u);
    EXPECT_EQ(recorder->touches[0].second.position, (Vector2{150.0f, 80.0f}));
    EXPECT_EQ(recorder->touches[0].second.fingerId, ScriptRunner::kFingerId);
    EXPECT_EQ(recorder->touches[1].second.phase, TouchPhase::Ended);
    EXPECT_EQ(recorder->escapeUpFrame, recorder->escapeDownFrame + 1);
    EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(recorder->quits, 1);

    // Without a level there is nothing to tap or switch.
    host = {};
    EXPECT_EQ(Run("tap-rail 0"), 1);
    EXPECT_TRUE(err.starts_with("script:1: tap-rail 0: no rail to tap")) << err;
    EXPECT_EQ(Run("autoplay on"), 1);
    EXPECT_EQ(Run("screenshot x.png"), 1);
    EXPECT_TRUE(err.starts_with("script:1: screenshot x.png: this run draws no frames")) << err;
}

TEST_F(ScriptRunnerTest, ListAndStateReportWhatIsShown) {
    host.state = [] {
        app::script::GameState state;
        state.score = 120.0f;
        state.song = "Rain Garden";
        return state;
    };
    const auto path = std::filesystem::temp_directory_path() /
                      ("sprout-script-state-" + std::to_string(getpid()) + ".json");
    EXPECT_EQ(Run("list\nstate " + path.string()), 0) << err;
    // Each line is the widget's path, a tab and its text in quotes, with rich-text tags removed.
    // Titles are missing because they are not buttons, and Close because the popup is inactive.
    EXPECT_EQ(out,
              "Menu/Entry Sunny Rows/_payToPlay\t\"100\"\n"
              "Menu/Entry Rain Garden/_payToPlay\t\"100\"\n"
              "Menu/_play\t\"Play\"\n");
    const nlohmann::json state = nlohmann::json::parse(std::ifstream(path));
    EXPECT_EQ(state["shownPanels"], nlohmann::json::array({"SongListPanel"}));
    EXPECT_EQ(state["score"], 120.0);
    EXPECT_EQ(state["song"], "Rain Garden");
    // The host left the gems unset, and an unset value is left out of the file instead of being
    // written as zero.
    EXPECT_FALSE(state.contains("gems"));  // not part of this game
    std::filesystem::remove(path);

    // The parser accepts the path since it ends in .json; the missing folder shows up when the
    // step tries to write, so this is a failed step with code 1.
    EXPECT_EQ(Run("state /nonexistent/dir/state.json"), 1);
    EXPECT_EQ(err,
              "script:1: state /nonexistent/dir/state.json: cannot write "
              "/nonexistent/dir/state.json\n");
}

}  // namespace
