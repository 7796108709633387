// The settings screen and the offset calibration as their builder makes them: every control
// changes the one setting it names, within its limits, and says so at once; the calibration
// turns a synthetic player's taps (a touch on the pad or Space, dated between frames) into the
// offset that centres them, and refuses taps too scattered to trust.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boot/prefabs/SettingsScreensBuilder.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/settings/OffsetCalibrationScreen.h"
#include "ui/settings/SettingsScreen.h"

namespace {

// Kept in double for dating taps. Ticks take it as a float, so the current time is read from the
// runtime and not summed from this.
constexpr double kFrame = 1.0 / 60.0;

// Depth-first search that includes the root and ignores whether objects are active. It returns the
// first match, or null, so for a name used more than once, such as "Value", start from the parent
// that is meant.
engine::GameObject* Find(engine::GameObject& root, const std::string& name) {
    if (root.Name() == name) {
        return &root;
    }
    engine::Transform& t = root.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        if (engine::GameObject* found = Find(t.GetChild(i).GetGameObject(), name)) {
            return found;
        }
    }
    return nullptr;
}

class SettingsScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.GetScreen().SetSize(540, 960);
        screens = boot::prefabs::BuildSettingsScreens(runtime);
        // Connected before Show so that no report can be missed; tests that count reports clear
        // the list just before the part they measure.
        changes = screens.settings->OnSettingsChanged.Connect(
            [this](const data::Settings& s) { raised.push_back(s); });
        screens.settings->Show(data::Settings{});
        Frames(1);
    }

    // Takes a number of frames, not seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Tick(static_cast<float>(kFrame));
        }
    }
    [[nodiscard]] double Now() const { return runtime.GetTime().TimeSinceStartPrecise(); }

    // Presses a control of the shown screen through the UI, as a player's touch does.
    void Press(const std::string& name) {
        // The settings screen is searched first, so a name present on both screens would press the
        // settings one.
        engine::GameObject* settingsRoot = &screens.settings->GetGameObject();
        engine::GameObject* object = Find(*settingsRoot, name);
        if (object == nullptr) {
            object = Find(screens.calibration->GetGameObject(), name);
        }
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_NE(object, nullptr) << name;
        const engine::Rect r = object->GetComponent<engine::RectTransform>()->ScreenRect();
        const engine::Vector2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        // The touch begins and ends in separate frames, so every press moves the clock by two
        // frames, and its effects are in place when Press returns.
        runtime.GetInput().QueueTouch({7, at, engine::TouchPhase::Began, Now()});
        Frames(1);
        runtime.GetInput().QueueTouch({7, at, engine::TouchPhase::Ended, Now()});
        Frames(1);
    }
    // A player tapping along from the first click: each tap latencyMs after the click it answers,
    // scattered uniformly by up to scatterMs, every other one a touch on the pad and the rest
    // Space.
    void TapAlong(double latencyMs, double scatterMs, std::uint32_t seed) {
        // Call only while the calibration is listening with its clicks playing, since the tap
        // times are worked out from the clicks' clock. It ends when the screen stops listening or
        // the taps run out.
        ui::OffsetCalibrationScreen& c = *screens.calibration;
        engine::Random random(seed);
        const engine::Rect pad = c._pad->ScreenRect();
        const engine::Vector2 at{pad.x + pad.width * 0.5f, pad.y + pad.height * 0.5f};
        // The first click sounded where the clicks' clock reads 0.
        const double first = runtime.GetTime().TimeSinceStartPrecise() - c._clicks->Time();
        // All taps are dated before any is queued. They have to be in rising order, which holds
        // while the scatter stays under half a beat: at 200 ms either way and a 600 ms beat,
        // neighbours are still at least 200 ms apart.
        std::vector<double> taps;
        // Tests call this several times on one fixture, so the mean starts afresh.
        tapsMeanMs = 0.0;
        for (std::size_t k = 0; k < ui::OffsetCalibrationScreen::kTapsWanted; ++k) {
            const double jitter =
                random.Range(static_cast<float>(-scatterMs), static_cast<float>(scatterMs));
            // The first few taps are ignored by the measurement, so they are left out of the mean
            // it is compared with. Each remaining tap adds its share, which makes the sum the
            // mean.
            if (k >= gameplay::OffsetCalibration::kIgnoredTaps) {
                tapsMeanMs += (latencyMs + jitter) /
                              static_cast<double>(ui::OffsetCalibrationScreen::kTapsWanted -
                                                  gameplay::OffsetCalibration::kIgnoredTaps);
            }
            // Tap 0 answers the click one beat after the first. With a latency of 35 and a jitter
            // of 5, it falls at first + one beat + 0.040 s.
            taps.push_back(first +
                           static_cast<double>(k + 1) * ui::OffsetCalibrationScreen::kBeatSeconds +
                           (latencyMs + jitter) / 1000.0);
        }
        std::size_t next = 0;
        while (next < taps.size() &&
               c.CurrentPhase() == ui::OffsetCalibrationScreen::Phase::Listening) {
            // Taps are queued just ahead of the frame they fall in, keeping their own dates.
            // Dating them at the frame would add up to a sixtieth of a second of error, more than
            // the 0.01 ms the calibration is checked to.
            const double frameEnd = runtime.GetTime().TimeSinceStartPrecise() + kFrame;
            for (; next < taps.size() && taps[next] <= frameEnd; ++next) {
                // Even taps use the pad and odd ones Space, so an input that was not heard would
                // leave the calibration short of taps.
                if (next % 2 == 0) {
                    runtime.GetInput().QueueTouch({3, at, engine::TouchPhase::Began, taps[next]});
                    // Released at the same instant, so the next touch on the pad starts from a
                    // clear finger.
                    runtime.GetInput().QueueTouch({3, at, engine::TouchPhase::Ended, taps[next]});
                } else {
                    runtime.GetInput().QueueKey(engine::Key::Space, true, taps[next]);
                    runtime.GetInput().QueueKey(engine::Key::Space, false, taps[next]);
                }
            }
            Frames(1);
        }
    }

    [[nodiscard]] std::string TextOf(const std::string& name) {
        engine::GameObject* o = Find(screens.settings->GetGameObject(), name);
        return o != nullptr ? o->GetComponent<engine::Text>()->GetText() : "";
    }

    engine::Runtime runtime;
    boot::prefabs::SettingsScreens screens;
    std::vector<data::Settings> raised;
    double tapsMeanMs = 0.0;  // how late the measured taps came, on average
    // Declared last, so the connection goes before the list its handler writes to.
    engine::ScopedConnection changes;
};

}  // namespace

TEST_F(SettingsScreensTest, EachControlChangesItsOwnSettingWithinItsLimitsAndSaysSoAtOnce) {
    // One control's presses, the settings they should lead to and the text to look for. shownIn is
    // the name of the object that holds the text, except that "Value" means the one inside the
    // pressed bar, and empty means there is no text to check.
    struct Case {
        std::vector<const char*> presses;
        data::Settings expected;  // from the defaults
        std::string shownIn;
        std::string shown;
    };
    // Expected settings are the defaults with one change, so a control that also touched another
    // setting would fail the comparison.
    auto with = [](auto change) {
        data::Settings s;
        change(s);
        return s;
    };
    // The cases reach the limits as well as the steps. Two presses of 10 later and one of 1
    // earlier give 10 + 10 - 1 = 19 ms; 52 presses of 10 earlier would be -520 and must stop at
    // -500; twelve presses down must stop at 0%.
    const std::vector<Case> cases = {
        {{"MusicDown", "MusicDown", "MusicDown"},
         with([](data::Settings& s) { s.musicVolume = 0.7f; }),
         "Value",
         "70%"},
        {{"MusicUp"}, data::Settings{}, "Value", "100%"},  // already full: nothing to raise
        {std::vector<const char*>(12, "EffectsDown"),
         with([](data::Settings& s) { s.effectsVolume = 0.0f; }), "Value", "0%"},
        {{"OffsetMuchLater", "OffsetMuchLater", "OffsetEarlier"},
         with([](data::Settings& s) { s.audioOffsetMs = 19.0; }),
         "OffsetValue",
         "+19 ms"},
        {std::vector<const char*>(52, "OffsetMuchEarlier"),
         with([](data::Settings& s) { s.audioOffsetMs = -500.0; }), "OffsetValue", "-500 ms"},
        {{"HitErrorBar"}, with([](data::Settings& s) { s.hitErrorBar = true; }), "", ""},
        {{"Haptics"}, with([](data::Settings& s) { s.haptics = false; }), "", ""},
        {{"ReducedMotion", "ReducedMotion"}, data::Settings{}, "", ""},
        {{"JudgeAtTapTime"}, with([](data::Settings& s) { s.judgeAtTapTime = false; }), "", ""},
    };
    for (const Case& c : cases) {
        // Goes back to the defaults so that the cases do not build on each other, then clears
        // whatever was raised before the presses.
        screens.settings->Show(data::Settings{});
        raised.clear();
        for (const char* name : c.presses) {
            Press(name);
        }
        EXPECT_EQ(screens.settings->Settings(), c.expected) << c.presses.front();
        // One report per press, even where the value is at its limit and does not change, as with
        // MusicUp at 100%. It is an ASSERT because back() below needs a report to read.
        ASSERT_EQ(raised.size(), c.presses.size()) << c.presses.front();
        EXPECT_EQ(raised.back(), c.expected) << c.presses.front();
        if (!c.shownIn.empty()) {
            // Both bars have a child called "Value", so the bar is picked from the first five
            // letters of the control: "MusicDown" gives MusicBar, and the other controls with a
            // "Value" are the effects ones.
            const std::string where = c.shownIn == "Value"
                                          ? std::string(c.presses.front()).substr(0, 5) == "Music"
                                                ? "MusicBar"
                                                : "EffectsBar"
                                          : c.shownIn;
            engine::GameObject* parent = Find(screens.settings->GetGameObject(), where);
            ASSERT_NE(parent, nullptr);
            engine::GameObject* text = c.shownIn == "Value" ? Find(*parent, "Value") : parent;
            EXPECT_EQ(text->GetComponent<engine::Text>()->GetText(), c.shown);
        }
    }
    // A switch shows its word with its state.
    screens.settings->Show(data::Settings{});
    // Haptics are on by default, so one press must turn them off, in the word as well as in the
    // toggle.
    Press("Haptics");
    engine::GameObject* haptics = Find(screens.settings->GetGameObject(), "Haptics");
    EXPECT_EQ(Find(*haptics, "State")->GetComponent<engine::Text>()->GetText(), "Off");
    EXPECT_FALSE(haptics->GetComponent<engine::Toggle>()->IsOn());
}

TEST(SettingsScreen, TheOffsetAndVolumesReadAsAPlayerExpects) {
    struct Case {
        double offsetMs;
        const char* text;
    };
    // Whole numbers drop the decimal and others keep one. -0.04 rounds to nothing and must lose
    // its minus sign as well, or it would read as "-0 ms".
    const Case cases[] = {{0, "0 ms"},         {35, "+35 ms"},  {-20, "-20 ms"},
                          {12.34, "+12.3 ms"}, {-0.04, "0 ms"}, {-500, "-500 ms"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui::SettingsScreen::OffsetText(c.offsetMs), c.text) << c.offsetMs;
    }
    // 0.7f is slightly below 0.7, so the percentage has to be rounded; cutting it off would show
    // 69%.
    EXPECT_EQ(ui::SettingsScreen::PercentText(0.7f), "70%");
    EXPECT_EQ(ui::SettingsScreen::PercentText(0.0f), "0%");
}

TEST_F(SettingsScreensTest, CalibratingASteadyPlayerFindsTheirOffsetAndSavingItSetsIt) {
    struct Case {
        double inUseMs;
        double latencyMs;
        std::uint32_t seed;
    };
    // Late and early players, with and without an offset already in use. The measurement is added
    // to the offset in use, so the proposals should come near 35, -20, 45 and -60.
    const Case cases[] = {{0, 35, 1}, {0, -20, 2}, {10, 35, 3}, {-40, -20, 4}};
    for (const Case& c : cases) {
        data::Settings start;
        start.audioOffsetMs = c.inUseMs;
        screens.settings->Show(start);
        Press("Calibrate");
        ui::OffsetCalibrationScreen& calibration = *screens.calibration;
        ASSERT_TRUE(calibration.GetGameObject().ActiveInHierarchy());
        EXPECT_FALSE(screens.settings->GetGameObject().ActiveInHierarchy());
        EXPECT_TRUE(calibration._clicks->IsPlaying());
        // The clicks follow the effects volume, which is why the screen has to speak up when that
        // is 0.
        EXPECT_EQ(calibration._clicks->Bus(), engine::AudioBus::Effects);

        // A scatter of 10 ms is steady enough to be accepted; the seed fixes the taps, so each
        // case repeats exactly.
        TapAlong(c.latencyMs, 10, c.seed);
        ASSERT_EQ(calibration.CurrentPhase(), ui::OffsetCalibrationScreen::Phase::Done);
        EXPECT_FALSE(calibration._clicks->IsPlaying());
        ASSERT_TRUE(calibration.CanSave()) << calibration._verdict->GetText();
        // Scattered uniformly, no tap is a stray: the measurement is where the player's taps
        // were, to the clock's rounding; how near that is to their latency is the taps' own luck.
        EXPECT_NEAR(calibration.ProposedOffsetMs(), c.inUseMs + tapsMeanMs, 0.01);
        EXPECT_NEAR(calibration.ProposedOffsetMs(), c.inUseMs + c.latencyMs, 4.0);
        // A positive latency means tapping after the click, which the verdict must call late.
        EXPECT_NE(calibration._verdict->GetText().find(c.latencyMs > 0 ? "late" : "early"),
                  std::string::npos)
            << calibration._verdict->GetText();

        raised.clear();
        Press("Save");
        EXPECT_FALSE(calibration.GetGameObject().ActiveInHierarchy());
        EXPECT_TRUE(screens.settings->GetGameObject().ActiveInHierarchy());
        ASSERT_EQ(raised.size(), 1u);
        // Compared exactly: the proposal is saved as measured, not as the rounded figure shown on
        // screen.
        EXPECT_EQ(raised[0].audioOffsetMs, calibration.ProposedOffsetMs());
        EXPECT_EQ(screens.settings->Settings().audioOffsetMs, raised[0].audioOffsetMs);
    }
}

TEST_F(SettingsScreensTest, WithTheEffectsVolumeOffTheCalibrationSaysTheClicksAreSilent) {
    for (const float volume : {0.0f, 0.5f}) {
        // The volume is set before Begin, as the message is read straight afterwards with no frame
        // between. The 0.5 pass shows that the warning is tied to silence and is not always there.
        runtime.GetAudio().SetVolumeScale(engine::AudioBus::Effects, volume);
        screens.calibration->Begin(0.0);
        const std::string said = screens.calibration->_verdict->GetText();
        EXPECT_EQ(said.find("the clicks are silent") != std::string::npos, volume == 0.0f) << said;
        screens.calibration->Back();
    }
}

TEST_F(SettingsScreensTest, ScatteredTapsAreRefusedWithAReasonAndNothingIsSaved) {
    Press("Calibrate");
    ui::OffsetCalibrationScreen& calibration = *screens.calibration;
    // Centred on the click but up to 200 ms off either way. The screen still hears every tap it
    // wants and reaches Done, so the refusal is about scatter and not about too few taps.
    TapAlong(0, 200, 5);
    ASSERT_EQ(calibration.CurrentPhase(), ui::OffsetCalibrationScreen::Phase::Done);
    EXPECT_TRUE(calibration.Result().tooScattered);
    EXPECT_FALSE(calibration.CanSave());
    EXPECT_FALSE(calibration._save->IsInteractable());
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with these words.
    EXPECT_EQ(calibration._verdict->GetText().rfind("The taps were too scattered to measure", 0),
              0u)
        << calibration._verdict->GetText();
    raised.clear();
    // Save has to check for itself whether there is something to save, because a direct call does
    // not pass through the greyed button.
    calibration.Save();  // as a press would, were the control not greyed
    EXPECT_TRUE(raised.empty());

    // Again starts over: the clicks play and the count is back at nothing.
    Press("Again");
    EXPECT_EQ(calibration.CurrentPhase(), ui::OffsetCalibrationScreen::Phase::Listening);
    EXPECT_EQ(calibration.TapsHeard(), 0u);
    EXPECT_TRUE(calibration._clicks->IsPlaying());
    // Leaving in the middle of a run stops the clicks and returns to the settings without raising
    // a change.
    Press("CalibrationBack");
    EXPECT_FALSE(calibration._clicks->IsPlaying());
    EXPECT_TRUE(screens.settings->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(raised.empty());
}

TEST(OffsetCalibrationScreen, AnOffsetPastWhatTheGameCorrectsOrTapsBetweenClicksAreRefused) {
    gameplay::OffsetCalibration::Result result;
    result.measured = true;
    result.offsetMs = 120.0;
    result.spreadMs = 5.0;
    // The limit applies to the sum and not to the measurement: 450 in use plus 120 measured is
    // 570, over the 500 allowed, while the same result on top of 0 is accepted below.
    EXPECT_EQ(ui::OffsetCalibrationScreen::Verdict(result, 450.0)
                  .rfind("That needs an offset of +570 ms, more than the 500 ms", 0),
              0u);
    EXPECT_EQ(ui::OffsetCalibrationScreen::Verdict(result, 0.0),
              "Your taps came 120 ms late (spread 5 ms).\nNew offset: +120 ms");
    // Halfway between two clicks, a tap answers either: 280 ms late or 320 ms early.
    result.offsetMs = -280.0;
    // 280 is close to half of the 600 ms beat and well within the 500 ms limit, so this refusal
    // comes from not knowing which click was meant.
    EXPECT_EQ(ui::OffsetCalibrationScreen::Verdict(result, 0.0)
                  .rfind("Your taps fell about halfway between the clicks", 0),
              0u);
    // The offset is still -280 here, so the missing measurement must be looked at before the
    // offset is judged.
    result.measured = false;
    EXPECT_EQ(ui::OffsetCalibrationScreen::Verdict(result, 0.0).rfind("Too few taps", 0), 0u);
}
