/*
 * Drives three UI pieces through a real engine runtime, tick by tick: the loading screen with its
 * bar, typed text, hopping headset and fade-out, the panel fitted to the safe area, and the
 * component that scales an object by screen width. The loading tests share a fixture that builds
 * the screen, listens to its two events and samples the text after each tick. The screen size is
 * set before the objects under test are built. Time moves by ticks of a sixtieth of a second, so
 * results don't depend on the machine's speed.
 */
#include "ui/screens/LoadingUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boot/prefabs/LoadingPrefab.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/screens/SafeAreaUI.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The loading screen as the boot builds it, with a two-second bar.
class LoadingUITest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size comes first, so the panel is built against the screen it will be shown on.
        runtime.GetScreen().SetSize(540, 960);
        boot::LoadingLook look;
        // Bar and text get different lengths, two seconds and one, so the tests can tell the bar's
        // single run from the text's repeats.
        look.loadingSeconds = 2.0f;
        look.textSeconds = 1.0f;
        loading = &boot::BuildLoadingUI(runtime, boot::prefabs::Theme{}, look);
        // Keeps the moment of each report rather than a count, so a test can check both how often
        // and when the bar ended.
        loaded = loading->OnLoadFinished.Connect(
            [this] { loadFinishedAt.push_back(runtime.GetTime().TimeSinceStartPrecise()); });
        faded = loading->OnFadeOutCompleted.Connect([this] { ++fadeOuts; });
    }

    void Run(double seconds) {
        // The microsecond taken off keeps rounding in the summed frame times from costing an extra
        // tick at the end.
        const double end = runtime.GetTime().TimeSinceStartPrecise() + seconds - 1e-6;
        while (runtime.GetTime().TimeSinceStartPrecise() < end) {
            runtime.Tick(kFrame);
            texts.push_back(loading->_loadingText->GetText());
        }
    }

    engine::Runtime runtime;
    ui::LoadingUI* loading = nullptr;
    // Declared after the runtime and so destroyed before it: the connections are dropped while the
    // screen they listen to still exists.
    engine::ScopedConnection loaded, faded;
    std::vector<double> loadFinishedAt;
    std::vector<std::string> texts;
    int fadeOuts = 0;
};

TEST_F(LoadingUITest, TheBarFillsOnceInItsTimeWhileTheTextTypesItselfAgain) {
    loading->Show();
    EXPECT_TRUE(loading->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(loading->_fill->FillAmount(), 0.0f);
    Run(1.0);
    EXPECT_GT(loading->_fill->FillAmount(), 0.5f);  // out-quad: past half at half time
    EXPECT_LT(loading->_fill->FillAmount(), 1.0f);
    Run(4.0);
    ASSERT_EQ(loadFinishedAt.size(), 1u);
    // The end is seen on a tick, so it may fall up to two frames (about 0.033 s) from the exact
    // time.
    EXPECT_NEAR(loadFinishedAt[0], 2.0, 2 * kFrame);
    EXPECT_EQ(loading->_fill->FillAmount(), 1.0f);
    // Typed from nothing to the whole line, then again from the start.
    int restarts = 0;
    for (std::size_t i = 1; i < texts.size(); ++i) {
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test: "Load" gives 0, "oad" gives npos. An empty text passes too.
        EXPECT_EQ(std::string("Loading...").rfind(texts[i], 0), 0u) << texts[i];
        // The text grows while it is typed, so a sample shorter than the one before marks a new
        // start.
        restarts += texts[i].size() < texts[i - 1].size() ? 1 : 0;
    }
    // Five seconds of one-second lines give about one restart a second; three leaves room for the
    // edges.
    EXPECT_GE(restarts, 3);
    EXPECT_EQ(fadeOuts, 0);
}

TEST_F(LoadingUITest, TheHeadsetHopsAndRocksAndComesBack) {
    engine::RectTransform& headset = *loading->_headsetRect;
    loading->Show();
    const engine::Vector2 rest = headset.AnchoredPosition();
    float highest = rest.y;
    float widestRock = 0.0f;
    for (int i = 0; i < 120; ++i) {
        runtime.Tick(kFrame);
        highest = std::max(highest, headset.AnchoredPosition().y);
        // Brings the angle into -180 to 180 so a small turn either way reads as small: 350 becomes
        // 890, then 170, then -10, while 5 stays 5.
        const float degrees = std::fmod(headset.ScreenRotationDegrees() + 540.0f, 360.0f) - 180.0f;
        widestRock = std::max(widestRock, std::abs(degrees));
    }
    // Half the jump is enough, since the ticks may fall on either side of the peak.
    EXPECT_GT(highest - rest.y, loading->_jump * 0.5f);
    EXPECT_GT(widestRock, 1.0f);
    EXPECT_LE(widestRock, loading->_punch + 0.01f);
}

TEST_F(LoadingUITest, AFadeOutBeforeTheBarIsFullHidesAndNeverReportsTheLoad) {
    loading->Show();
    Run(0.5);
    loading->FadeOut();
    Run(0.5);
    // Read half a second into the fade, when the panel must be partly transparent, neither
    // untouched nor already gone.
    const float halfway = loading->GetComponent<engine::CanvasGroup>()->Alpha();
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 1.0f);
    Run(3.0);
    EXPECT_EQ(fadeOuts, 1);
    EXPECT_FALSE(loading->GetGameObject().ActiveSelf());
    // By now four seconds have passed since the showing, twice the bar's time, so a fill still
    // running would have reported.
    EXPECT_TRUE(loadFinishedAt.empty());
    // The animations were killed, not left running on a hidden panel.
    const std::string typed = loading->_loadingText->GetText();
    Run(1.0);
    EXPECT_EQ(loading->_loadingText->GetText(), typed);
}

TEST_F(LoadingUITest, AFadeOutOfAPanelNeverShownStillEndsInItsEvent) {
    loading->FadeOut();
    // No tick has run: with nothing to fade, the event must come inside the call itself.
    EXPECT_EQ(fadeOuts, 1);
    EXPECT_FALSE(loading->GetGameObject().ActiveSelf());
}

// A panel that must keep to the screen's safe area.
class SafeAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.GetScreen().SetSize(1080, 1920);
        engine::GameObject& root = runtime.CreateObject("Canvas");
        root.AddComponent<engine::Canvas>();
        panel = &runtime.CreateObject("Panel", &root.GetTransform());
        rect = &panel->AddComponent<engine::RectTransform>();
    }
    engine::Runtime runtime;
    engine::GameObject* panel = nullptr;
    engine::RectTransform* rect = nullptr;
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaOnceInTheFrameItChanges) {
    panel->AddComponent<ui::SafeAreaUI>();
    runtime.Tick(kFrame);
    // The whole screen gives the whole canvas.
    EXPECT_EQ(rect->AnchorMin(), (engine::Vector2{0.0f, 0.0f}));
    EXPECT_EQ(rect->AnchorMax(), (engine::Vector2{1.0f, 1.0f}));

    // A notch at the top and a bar at the bottom.
    runtime.GetScreen().SetSafeArea({0.0f, 96.0f, 1080.0f, 1728.0f});
    runtime.Tick(kFrame);
    // The area is given as x, y, width, height in pixels and the anchors as fractions: 96 / 1920 =
    // 0.05 below and 1824 / 1920 = 0.95 above.
    EXPECT_FLOAT_EQ(rect->AnchorMin().y, 96.0f / 1920.0f);
    EXPECT_FLOAT_EQ(rect->AnchorMax().y, (96.0f + 1728.0f) / 1920.0f);

    // Frames without a change leave the panel alone.
    rect->SetAnchors({0.1f, 0.1f}, {0.9f, 0.9f});
    // The odd anchors set above serve as a marker: if the component wrote in this frame, they
    // would be lost.
    runtime.Tick(kFrame);
    EXPECT_EQ(rect->AnchorMin(), (engine::Vector2{0.1f, 0.1f}));

    // Turned to landscape: fitted again.
    runtime.GetScreen().SetSize(1920, 1080);
    runtime.Tick(kFrame);
    EXPECT_EQ(rect->AnchorMin(), (engine::Vector2{0.0f, 0.0f}));
    EXPECT_EQ(rect->AnchorMax(), (engine::Vector2{1.0f, 1.0f}));
}

TEST(AdaptativeSizeToResolution, OnlyScreensWiderThanTheReferenceEnlarge) {
    struct Case {
        int width;
        float scale;
    };
    // Widths up to 1440 keep scale 1; both wider cases equal width / 3600, so 1800 gives 0.5 and
    // 2880 gives 0.8.
    for (const Case c : {Case{1080, 1.0f}, Case{1440, 1.0f}, Case{1800, 0.5f}, Case{2880, 0.8f}}) {
        engine::Runtime runtime;
        runtime.GetScreen().SetSize(c.width, 2560);
        engine::GameObject& object = runtime.CreateObject("Badge");
        // No tick follows, so the scale must be set while the component is added, from the size
        // chosen above.
        object.AddComponent<ui::AdaptativeSizeToResolution>();
        EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, c.scale) << c.width;
        EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().y, c.scale) << c.width;
        EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().z, 1.0f) << c.width;
    }
}

}  // namespace
