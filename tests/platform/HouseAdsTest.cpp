/*
 * Exercises a local ad SDK whose clock moves only through Tick: it initialises, loads ads that
 * fill or fail, shows them with a countdown and raises callbacks. The usual order is SetSdkKey,
 * InitializeSdk, Load, Show and Close, with ticks between them because load and show results
 * arrive in a later Tick. A recorder turns callbacks into text lines whose order can be compared.
 * The overlay tests drive the same SDK through a runtime and read the widgets, and the last test
 * picks the fill mode from a flag or an environment variable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/HouseAdsFill.h"
#include "platform/HouseAdsOverlay.h"
#include "platform/HouseAdsSdk.h"

using platform::AdErrorCode;
using platform::FullscreenFormat;
using platform::HouseAdsSdk;
using platform::HouseAdsSettings;

namespace {

// Every callback of the SDK as one line, in the order they came.
struct Recorder {
    // The lambdas hold this, so a Recorder must stay at the address where it was built. Declare it
    // after its SDK, so that it is destroyed and disconnected first.
    explicit Recorder(HouseAdsSdk& sdk) {
        Keep(sdk.OnSdkInitializedEvent.Connect([this](auto&) { lines.push_back("initialized"); }));
        for (FullscreenFormat f : {FullscreenFormat::Interstitial, FullscreenFormat::Rewarded}) {
            // The = capture copies this name into each lambda, which is needed because the local
            // ends with the loop pass while the callbacks live on.
            const std::string n(platform::FullscreenFormatName(f));
            auto& c = sdk.Callbacks(f);
            Keep(c.OnAdLoadedEvent.Connect([=, this](auto, auto&) { Note(n + " loaded"); }));
            Keep(c.OnAdLoadFailedEvent.Connect([=, this](auto, const platform::AdErrorInfo& e) {
                Note(n + " load failed " + std::string(AdErrorCodeName(e.code)));
            }));
            Keep(c.OnAdDisplayFailedEvent.Connect(
                [=, this](auto, const platform::AdErrorInfo& e, auto&) {
                    Note(n + " display failed " + std::string(AdErrorCodeName(e.code)));
                }));
            Keep(c.OnAdDisplayedEvent.Connect([=, this](auto, auto&) { Note(n + " displayed"); }));
            Keep(c.OnAdClickedEvent.Connect([=, this](auto, auto&) { Note(n + " clicked"); }));
            Keep(c.OnAdHiddenEvent.Connect([=, this](auto, auto&) { Note(n + " hidden"); }));
            Keep(c.OnAdReceivedRewardEvent.Connect(
                [=, this](auto, auto&, auto&) { Note(n + " reward"); }));
            Keep(c.OnAdRevenuePaidEvent.Connect([=, this](auto, auto&) { Note(n + " revenue"); }));
        }
        Keep(sdk.Banner.OnAdLoadedEvent.Connect([this](auto, auto&) { Note("Banner loaded"); }));
        Keep(sdk.Banner.OnAdLoadFailedEvent.Connect(
            [this](auto, auto&) { Note("Banner load failed"); }));
        Keep(sdk.Banner.OnAdClickedEvent.Connect([this](auto, auto&) { Note("Banner clicked"); }));
    }
    void Keep(engine::Connection c) { connections.emplace_back(c); }
    void Note(std::string line) { lines.push_back(std::move(line)); }
    // Hands over the lines and leaves the list empty, so a later check sees just what came after
    // this call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    // Declared before connections, so the connections are dropped first on destruction and no
    // callback can write to a list that is gone.
    std::vector<std::string> lines;
    std::vector<engine::ScopedConnection> connections;
};

// Sends whole steps and rounds up: 1.0 s is four ticks of 0.25, while 0.3 s would be two ticks and
// so 0.5 s. The default step is exact in binary, so the sum does not drift and tick counts are
// predictable.
void Advance(HouseAdsSdk& sdk, float seconds, float step = 0.25f) {
    for (float t = 0.0f; t < seconds; t += step) {
        sdk.Tick(step);
    }
}

// Runs the start-up and one second of ticks, enough for the settings used with it. In the form
// Recorder heard(Started(sdk)) this finishes before the recorder connects, so the initialized line
// is not in its list.
HouseAdsSdk& Started(HouseAdsSdk& sdk) {
    sdk.SetSdkKey(HouseAdsSdk::kPlaceholderSdkKey);
    sdk.InitializeSdk();
    Advance(sdk, 1.0f);
    return sdk;
}

}  // namespace

TEST(HouseAdsSdk, InitialisesAfterADelayOnlyWithAKey) {
    HouseAdsSettings settings;
    settings.initializeDelaySeconds = 0.5f;
    HouseAdsSdk sdk(settings);
    Recorder heard(sdk);
    sdk.SetSdkKey("k-12345");
    sdk.InitializeSdk();
    sdk.Tick(0.25f);
    EXPECT_FALSE(sdk.IsInitialized());
    // The second tick brings the total to exactly the 0.5 s delay, which already counts as
    // elapsed.
    sdk.Tick(0.25f);
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"initialized"}));

    engine::LogCapture log;
    HouseAdsSdk keyless;
    keyless.SetSdkKey("");
    keyless.InitializeSdk();
    Advance(keyless, 5.0f);
    EXPECT_FALSE(keyless.IsInitialized());
    EXPECT_EQ(keyless.StatusText(), "no SDK key");
    // A missing key is logged once, although twenty ticks followed the attempt.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(HouseAdsSdk, LoadsFillByTheFillRateAfterTheLoadDelay) {
    HouseAdsSettings fill;
    fill.loadDelaySeconds = 1.0f;
    HouseAdsSdk sdk(fill);
    Recorder heard(Started(sdk));
    heard.Take();
    sdk.Load(FullscreenFormat::Rewarded, "r");
    Advance(sdk, 0.75f);
    EXPECT_FALSE(sdk.IsReady(FullscreenFormat::Rewarded, "r"));
    // Completes exactly 1.0 s since Load; at 0.75 s the ad was not ready yet.
    sdk.Tick(0.25f);
    EXPECT_TRUE(sdk.IsReady(FullscreenFormat::Rewarded, "r"));
    // Readiness belongs to the ad unit as well as the format, so a loaded rewarded ad does not
    // answer for a different id.
    EXPECT_FALSE(sdk.IsReady(FullscreenFormat::Rewarded, "other unit"));
    // An empty unit id is not rejected by a return value: the refusal arrives as a load failure
    // through the callbacks.
    sdk.Load(FullscreenFormat::Interstitial, "");
    Advance(sdk, 1.0f);
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"Rewarded loaded",
                                                      "Interstitial load failed InvalidAdUnitId"}));

    // The same sequence in the mode without fill: the load still finishes and reports an outcome,
    // so a caller is not left waiting.
    HouseAdsSdk none(HouseAdsSettings::For(platform::HouseAdsFill::NoFill));
    Recorder noneHeard(Started(none));
    none.Load(FullscreenFormat::Interstitial, "i");
    Advance(none, 2.0f);
    EXPECT_EQ(noneHeard.Take(), (std::vector<std::string>{"Interstitial load failed NoFill"}));
}

TEST(HouseAdsSdk, FlakyLoadsSometimesFillAndFailWithSeveralCodes) {
    HouseAdsSdk sdk(HouseAdsSettings::For(platform::HouseAdsFill::Flaky));
    Recorder heard(Started(sdk));
    std::map<std::string, int> outcomes;
    for (int i = 0; i < 200; ++i) {
        // Drops the display and hidden lines left by the previous round, so that the map counts
        // load outcomes alone.
        heard.Take();
        sdk.Load(FullscreenFormat::Interstitial, "i");
        Advance(sdk, 2.0f);
        for (const std::string& line : heard.Take()) {
            ++outcomes[line];
        }
        // A filled ad is shown and closed to use it up, so the next round starts with nothing
        // loaded. The tick in between is needed because Show takes effect at the next Tick and
        // Close needs an ad on screen.
        if (sdk.IsReady(FullscreenFormat::Interstitial, "i")) {
            sdk.Show(FullscreenFormat::Interstitial, "i");
            sdk.Tick(0.25f);
            sdk.Close();
        }
    }
    // The outcomes are random, so these are loose lower limits on 200 loads and not exact shares.
    EXPECT_GT(outcomes["Interstitial loaded"], 50);
    EXPECT_GT(outcomes["Interstitial load failed NoFill"], 5);
    EXPECT_GT(outcomes["Interstitial load failed NetworkTimeout"], 5);
}

TEST(HouseAdsSdk, ARewardedAdPaysWhenItsCountdownEndsAndIsHiddenWhenClosed) {
    struct Case {
        float watchSeconds;
        std::vector<std::string> heard;
    };
    // The countdown lasts 5 s: watching for 5.5 s earns the reward before the ad is hidden, while
    // closing after 3 s gives the same lines without the reward. Revenue is paid in both cases
    // because it comes with the display.
    const Case cases[] = {
        {5.5f,
         {"Rewarded displayed", "Rewarded revenue", "Rewarded clicked", "Rewarded reward",
          "Rewarded hidden"}},
        {3.0f, {"Rewarded displayed", "Rewarded revenue", "Rewarded clicked", "Rewarded hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchSeconds);
        HouseAdsSdk sdk;
        Recorder heard(Started(sdk));
        sdk.Load(FullscreenFormat::Rewarded, "r");
        Advance(sdk, 1.0f);
        heard.Take();
        sdk.Show(FullscreenFormat::Rewarded, "r");
        // Show uses up the loaded ad at once, even though the display itself waits for the next
        // Tick.
        EXPECT_FALSE(sdk.IsReady(FullscreenFormat::Rewarded, "r"));
        sdk.Tick(0.25f);
        ASSERT_NE(sdk.ShowingUnit(), nullptr);
        EXPECT_EQ(sdk.CountdownSecondsLeft(), 5);
        // Clicked before time advances, which is why its line stands ahead of the reward in the
        // expected order. The click does not close the ad.
        sdk.Click();
        Advance(sdk, c.watchSeconds);
        sdk.Close();
        // No tick is needed after Close: the ad is gone and the hidden line is recorded by the
        // time it returns.
        EXPECT_EQ(sdk.ShowingUnit(), nullptr);
        EXPECT_EQ(heard.Take(), c.heard);
    }
}

// The game keeps running under a full-screen ad, so its frames must stay free of allocations.
TEST(HouseAdsSdk, AnAdOnScreenAllocatesNothingWhileItCountsDown) {
    // No Recorder is attached, because building its text lines would allocate and spoil the count.
    HouseAdsSdk sdk;
    Started(sdk);
    sdk.Load(FullscreenFormat::Interstitial, HouseAdsSdk::kPlaceholderInterstitialId);
    Advance(sdk, 1.0f);
    sdk.Show(FullscreenFormat::Interstitial, HouseAdsSdk::kPlaceholderInterstitialId);
    sdk.Tick(1.0f / 60.0f);  // displayed
    // Counting starts after the tick that displays the ad, so allocations made while loading and
    // opening it are left out. The 240 frames below cover 4 s, which ends before the countdown
    // does.
    bench::AllocationScope scope;
    for (int frame = 0; frame < 240; ++frame) {
        sdk.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_NE(sdk.ShowingUnit(), nullptr);  // still counting down
}

// Loads finish while the game plays (the win screen asks for its ads as it shows): raising one
// copies no names.
TEST(HouseAdsSdk, ALoadThatFinishesDuringPlayAllocatesNothing) {
    HouseAdsSdk sdk;
    Started(sdk);
    sdk.Load(FullscreenFormat::Interstitial, HouseAdsSdk::kPlaceholderInterstitialId);
    // Opened after Load has been called, so the count covers just the ticks in which the load
    // completes and its callback is raised.
    bench::AllocationScope scope;
    Advance(sdk, 1.0f);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_TRUE(
        sdk.IsReady(FullscreenFormat::Interstitial, HouseAdsSdk::kPlaceholderInterstitialId));
}

TEST(HouseAdsSdk, ShowsThatCannotStartReportADisplayFailureAtTheNextTick) {
    HouseAdsSdk sdk;
    Recorder heard(Started(sdk));
    sdk.Load(FullscreenFormat::Interstitial, "i");
    sdk.Load(FullscreenFormat::Rewarded, "r");
    Advance(sdk, 1.0f);
    heard.Take();
    sdk.Show(FullscreenFormat::Interstitial, "never loaded");
    // The failure is not raised inside Show. A caller therefore does not get its own callback
    // while it is still in the call.
    EXPECT_TRUE(heard.lines.empty());
    sdk.Tick(0.25f);
    sdk.Show(FullscreenFormat::Interstitial, "i");
    sdk.Tick(0.25f);
    // The rewarded ad is loaded, but the interstitial is still on screen, so this fails for a
    // different reason than the first attempt.
    sdk.Show(FullscreenFormat::Rewarded, "r");
    sdk.Tick(0.25f);
    Advance(sdk, 6.0f);  // an interstitial pays nothing
    // There is no hidden line: six seconds on screen do not close the ad, that takes a call to
    // Close.
    EXPECT_EQ(heard.Take(),
              (std::vector<std::string>{"Interstitial display failed FullscreenAdNotReady",
                                        "Interstitial displayed", "Interstitial revenue",
                                        "Rewarded display failed FullscreenAdAlreadyShowing"}));
}

TEST(HouseAdsSdk, TheBannerLoadsShowsAndRetriesByItself) {
    HouseAdsSettings settings = HouseAdsSettings::For(platform::HouseAdsFill::NoFill);
    // Failures are at least 3 s apart, so a third could come no earlier than 6 s after the first.
    // The 5 s run below therefore hears exactly two, with no Load call from the test.
    settings.adViewRetrySeconds = 3.0f;
    HouseAdsSdk sdk(settings);
    Recorder heard(Started(sdk));
    heard.Take();
    sdk.CreateBanner("b", platform::AdViewPosition::BottomCenter);
    sdk.ShowBanner("b");
    Advance(sdk, 5.0f);
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"Banner load failed", "Banner load failed"}));
    // ShowBanner records the wish to show, but without a loaded ad there is nothing visible.
    EXPECT_EQ(sdk.VisibleBanner(), nullptr);

    HouseAdsSdk filled;
    Recorder filledHeard(Started(filled));
    filled.CreateBanner("b", platform::AdViewPosition::BottomCenter);
    // Set before the banner has loaded, and expected to be kept until it becomes visible.
    filled.SetBannerBackgroundColor("b", engine::Color::White());
    filled.ShowBanner("b");
    Advance(filled, 1.0f);
    ASSERT_NE(filled.VisibleBanner(), nullptr);
    EXPECT_EQ(filled.VisibleBanner()->background, engine::Color::White());
    filled.ClickBanner();
    EXPECT_EQ(filledHeard.lines.back(), "Banner clicked");
}

TEST(HouseAdsOverlay, ShowsTheAdWithItsCountdownTheBannerAndTheDebugger) {
    engine::Runtime runtime;
    runtime.GetScreen().SetSize(540, 960);
    HouseAdsSdk sdk;
    Recorder heard(sdk);
    auto& overlay = runtime.CreateObject("house ads").AddComponent<platform::HouseAdsOverlay>(sdk);
    EXPECT_FALSE(overlay.FullscreenPanel().ActiveSelf());
    EXPECT_FALSE(overlay.BannerStrip().ActiveSelf());

    sdk.SetSdkKey(HouseAdsSdk::kPlaceholderSdkKey);
    sdk.InitializeSdk();
    // The banner and the rewarded load are requested before a single tick has passed, so the SDK
    // has to hold them until it is initialised.
    sdk.CreateBanner(HouseAdsSdk::kPlaceholderBannerId, platform::AdViewPosition::BottomCenter);
    sdk.ShowBanner(HouseAdsSdk::kPlaceholderBannerId);
    sdk.Load(FullscreenFormat::Rewarded, HouseAdsSdk::kPlaceholderRewardedId);
    // Twenty ticks of 0.125 s are 2.5 s, enough for the start-up and then both loads.
    for (int i = 0; i < 20; ++i) {
        runtime.Tick(0.125f);
    }
    EXPECT_TRUE(overlay.BannerStrip().ActiveSelf());
    // The rectangle's y is its lower edge measured from the bottom of the screen, so a value near
    // zero means the strip sits on the bottom edge.
    EXPECT_LT(overlay.BannerStrip().GetComponent<engine::RectTransform>()->ScreenRect().y, 1.0f);

    sdk.Show(FullscreenFormat::Rewarded, HouseAdsSdk::kPlaceholderRewardedId);
    runtime.Tick(0.125f);
    EXPECT_TRUE(overlay.FullscreenPanel().ActiveSelf());
    EXPECT_EQ(overlay.Title().GetText(), "Advertisement");
    EXPECT_EQ(overlay.Countdown().GetText(), "Reward in 5");
    for (int i = 0; i < 20; ++i) {
        runtime.Tick(0.125f);
    }
    // Another 2.5 s have passed since the text read 5. The time left is at most 2.5 s and is shown
    // rounded up to whole seconds.
    EXPECT_EQ(overlay.Countdown().GetText(), "Reward in 3");
    // Adds 3 s, so the ad has been up for at least 5.5 s and the 5 s countdown is over.
    for (int i = 0; i < 24; ++i) {
        runtime.Tick(0.125f);
    }
    EXPECT_EQ(overlay.Countdown().GetText(), "Reward earned");
    overlay.CloseButton().Click();
    // The button closes the ad in the SDK; the panel follows when the overlay next updates.
    runtime.Tick(0.125f);
    EXPECT_FALSE(overlay.FullscreenPanel().ActiveSelf());
    EXPECT_EQ(heard.lines.back(), "Rewarded hidden");
    // The line just before the hidden one, so the reward was raised ahead of closing and nothing
    // came between them.
    EXPECT_EQ(heard.lines[heard.lines.size() - 2], "Rewarded reward");

    sdk.ShowMediationDebugger();
    runtime.Tick(0.125f);
    EXPECT_TRUE(overlay.DebuggerPanel().ActiveSelf());
    // The rewarded unit reads as not loaded because its ad was used up by the show and is not
    // fetched again without a new Load. The banner stays ready.
    EXPECT_EQ(
        overlay.DebuggerList().GetText(),
        "SDK: initialised\nBanner  house-banner  ready\nRewarded  house-rewarded  not loaded");
    overlay.DebuggerCloseButton().Click();
    runtime.Tick(0.125f);
    EXPECT_FALSE(overlay.DebuggerPanel().ActiveSelf());
}

TEST(HouseAdsOverlay, TheBannerStaysInThePortraitFrameOfALetterboxedWindow) {
    // The first window has exactly the 9:16 shape, the second is too wide and the third too tall,
    // so the frame is checked without bars, with bars at the sides and with bars above and below.
    const struct { int width, height; } windows[] = {{540, 960}, {1000, 600}, {300, 1000}};
    for (const auto& w : windows) {
        engine::Runtime runtime;
        runtime.GetScreen().SetSize(w.width, w.height);
        HouseAdsSdk sdk;
        auto& overlay =
            runtime.CreateObject("house ads").AddComponent<platform::HouseAdsOverlay>(sdk);
        sdk.SetSdkKey(HouseAdsSdk::kPlaceholderSdkKey);
        sdk.InitializeSdk();
        sdk.CreateBanner(HouseAdsSdk::kPlaceholderBannerId, platform::AdViewPosition::BottomCenter);
        sdk.ShowBanner(HouseAdsSdk::kPlaceholderBannerId);
        for (int i = 0; i < 20; ++i) {
            runtime.Tick(0.125f);
        }
        ASSERT_TRUE(overlay.BannerStrip().ActiveSelf());
        // At 1000x600 the frame is 600 * 9 / 16 = 337.5 wide; at 300x1000 it is 300 * 16 / 9 =
        // 533.3 high. A strip laid out against the whole window would miss these edges.
        const engine::Rect frame = runtime.GetScreen().FitFrame(9.0f / 16.0f);
        const engine::Rect strip =
            overlay.BannerStrip().GetComponent<engine::RectTransform>()->ScreenRect();
        const std::string at = std::to_string(w.width) + "x" + std::to_string(w.height);
        EXPECT_NEAR(strip.x, frame.x, 0.5f) << at;
        EXPECT_NEAR(strip.width, frame.width, 0.5f) << at;
        EXPECT_NEAR(strip.y, frame.y, 0.5f) << at;
        // The type follows the frame's height, not the window's.
        const auto* text = overlay.BannerStrip().GetComponentInChildren<engine::Text>();
        ASSERT_NE(text, nullptr);
        // The size is 16 at a frame height of 960 and scales with it: 600 gives 10, and 533.3
        // gives 8.9, rounded to 9.
        EXPECT_EQ(text->fontSize, static_cast<int>(std::lround(16.0f * frame.height / 960.0f)))
            << at;
    }
}

TEST(HouseAdsFill, TheFlagWinsOverTheEnvironmentAndBadValuesSayWhy) {
    struct Case {
        std::optional<std::string> flag;
        std::optional<std::string> environment;
        platform::HouseAdsFill fill;
        bool error;
    };
    using platform::HouseAdsFill;
    // A given flag hides the environment completely, so "fill" next to "bogus" reports no error.
    // Names are case-sensitive, which makes "NOFILL" a bad value. A bad value sets the error text
    // but still yields Fill, so the caller has a usable mode either way.
    const Case cases[] = {
        {std::nullopt, std::nullopt, HouseAdsFill::Fill, false},
        {std::nullopt, "flaky", HouseAdsFill::Flaky, false},
        {"nofill", "flaky", HouseAdsFill::NoFill, false},
        {"fill", "bogus", HouseAdsFill::Fill, false},
        {"NOFILL", std::nullopt, HouseAdsFill::Fill, true},
        {std::nullopt, "sometimes", HouseAdsFill::Fill, true},
    };
    for (const Case& c : cases) {
        // Answers for SPROUT_ADS alone, so reading any other variable would make the environment
        // cases fail.
        auto environment = [&](const char* name) -> std::optional<std::string> {
            return std::string(name) == "SPROUT_ADS" ? c.environment : std::nullopt;
        };
        const platform::HouseAdsChoice choice = platform::ChooseHouseAdsFill(c.flag, environment);
        EXPECT_EQ(choice.fill, c.fill);
        EXPECT_EQ(!choice.error.empty(), c.error) << choice.error;
    }
    EXPECT_EQ(platform::ChooseHouseAdsFill("x", [](const char*) { return std::nullopt; }).error,
              "--ads: unknown ads mode 'x' (use fill, nofill or flaky)");
}
