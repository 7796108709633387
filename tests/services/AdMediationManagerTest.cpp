/*
 * Runs the ad manager against a scripted SDK that records each request and sends its events only
 * when a test delivers them. The tests follow one cycle: initialisation starts the loads, a failed
 * load is retried after a growing delay, a shown ad reports its outcome, and hiding it loads the
 * next. Since events arrive synchronously, the recorded calls and the captured log can be compared
 * as exact ordered lists. The last tests cover the static instance slot, across scene loads and on
 * destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "services/AdMediationManager.h"
#include "services/AdTestScene.h"

using gameplay::RewardType;
using platform::AdErrorCode;
using platform::FullscreenFormat;
using platform::headless::ScriptedAdMediationSdk;
using services::AdMediationManager;
using Call = ScriptedAdMediationSdk::Call;

namespace {

// Keeps only the text of each line, in order, so a test can compare the whole log at once and
// notice extra lines as well as lost ones.
std::vector<std::string> Texts(const engine::LogCapture& log) {
    std::vector<std::string> texts;
    for (const auto& line : log.Lines()) {
        texts.push_back(line.text);
    }
    return texts;
}

}  // namespace

TEST(AdMediationManager, StartsTheSdkWithItsKeyAndAfterInitialisationLoadsAndShowsTheBanner) {
    engine::LogCapture log;
    ScriptedAdMediationSdk sdk;
    engine::Runtime runtime;
    auto& manager = runtime.CreateObject("ads").AddComponent<AdMediationManager>(sdk);
    manager.sdkKey = "secret-key";
    manager.Android_banner = "b";
    manager.Android_Inter = "i";
    manager.Android_rewarded = "r";
    runtime.Tick(0.016f);
    // The key must be set before initialisation. The script records the call without the key's
    // text, and keySet tells that one arrived.
    EXPECT_EQ(sdk.calls, (std::vector<Call>{{"SetSdkKey", ""}, {"InitializeSdk", ""}}));
    EXPECT_TRUE(sdk.keySet);

    // Clearing the calls separates the two phases: no load or banner request may come before the
    // SDK reports that it is initialised.
    sdk.calls.clear();
    sdk.CompleteInitialization();
    EXPECT_EQ(sdk.calls, (std::vector<Call>{{"Load Interstitial", "i"},
                                            {"Load Rewarded", "r"},
                                            {"CreateBanner", "b"},
                                            {"SetBannerBackgroundColor", "b"},
                                            {"ShowBanner", "b"}}));
    EXPECT_EQ(sdk.bannerPosition, platform::AdViewPosition::BottomCenter);
    EXPECT_EQ(sdk.bannerColor, engine::Color::White());
    EXPECT_EQ(Texts(log),
              (std::vector<std::string>{"Ad mediation SDK initialized", "Inter.Loading...",
                                        "rewarded Loading...", "Hide Banner"}));

    // The rewarded interstitial and the MREC are never started.
    manager.ShowRewardedInterstitialAd();
    EXPECT_EQ(log.Lines().back().text, "rewardedInter Ad not ready...");
    EXPECT_EQ(sdk.Count("Load RewardedInterstitial"), 0);
    EXPECT_EQ(sdk.Count("CreateMRec"), 0);
    // The key must not leak into any log line, whatever the line is about.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find("secret-key"), std::string::npos) << line.text;
    }
}

TEST(AdMediationManager, AnIosBuildUsesTheIosIds) {
    adtest::AdScene scene;  // initialised with the Android ids
    // The platform is switched after the start, which shows that the unit id is chosen at each
    // request and not stored during initialisation.
    scene.manager->unitPlatform = services::AdUnitPlatform::IOS;
    scene.sdk.calls.clear();
    scene.sdk.SetReady(FullscreenFormat::Rewarded, true);
    scene.manager->ShowRewardedAd(RewardType::UnlockSong);
    scene.manager->ShowInterstitial();
    EXPECT_EQ(scene.sdk.calls, (std::vector<Call>{{"IsReady Rewarded", "rewarded-i"},
                                                  {"Show Rewarded", "rewarded-i"},
                                                  {"IsReady Interstitial", "inter-i"}}));
}

// Frames from a failure until the SDK is asked to load that format again.
float SecondsUntilReload(adtest::AdScene& scene, FullscreenFormat format) {
    const std::string load = "Load " + std::string(platform::FullscreenFormatName(format));
    // Counted before the failure is delivered, so that a reload made at once, in the same frame,
    // would give a delay of zero.
    const int before = scene.sdk.Count(load);
    scene.InFrame([&] { scene.sdk.DeliverLoadFailed(format, AdErrorCode::NoFill); });
    int frames = 0;
    // The limit of 1000 frames, 250 s, lies far beyond the longest delay of 64 s and just ends the
    // loop when no reload comes. The frame in which the failure arrived is not counted.
    while (scene.sdk.Count(load) == before && frames < 1000) {
        scene.runtime.Tick(adtest::AdScene::kFrameSeconds);
        ++frames;
    }
    // A frame of 0.25 s is exact in binary, so the callers may compare the result with ==. A delay
    // of 2 s is 8 frames.
    return static_cast<float>(frames) * adtest::AdScene::kFrameSeconds;
}

TEST(AdMediationManager, FailedLoadsBackOffExponentiallyUpTo64SecondsAndResetAfterALoad) {
    for (FullscreenFormat format : {FullscreenFormat::Interstitial, FullscreenFormat::Rewarded}) {
        SCOPED_TRACE(std::string(platform::FullscreenFormatName(format)));
        adtest::AdScene scene;
        std::vector<float> delays;
        for (int i = 0; i < 7; ++i) {
            delays.push_back(SecondsUntilReload(scene, format));
        }
        // The delay is 2 to the power of the attempt: the first failure gives 2 s, the sixth 64 s,
        // and the seventh stays at 64 s.
        EXPECT_EQ(delays, (std::vector<float>{2, 4, 8, 16, 32, 64, 64}));
        // A reference, so the later checks read the counter's current value without choosing the
        // format again.
        const std::int32_t& counter = format == FullscreenFormat::Interstitial
                                          ? scene.manager->interstitialRetryAttempt
                                          : scene.manager->rewardedRetryAttempt;
        EXPECT_EQ(counter, 7);  // only the exponent is capped

        scene.sdk.DeliverLoaded(format);
        EXPECT_EQ(counter, 0);
        // After a successful load the next failure counts as the first again, hence 2 s and not 64
        // s.
        EXPECT_EQ(SecondsUntilReload(scene, format), 2.0f);
    }
}

TEST(AdMediationManager, TheLoadFailedLineNamesTheCodeAndTheDelay) {
    adtest::AdScene scene;
    // Capture begins after the scene is built, which keeps the lines of the initialisation out of
    // the list.
    engine::LogCapture log;
    scene.sdk.DeliverLoadFailed(FullscreenFormat::Interstitial, AdErrorCode::NoFill);
    scene.sdk.DeliverLoadFailed(FullscreenFormat::Rewarded, AdErrorCode::NetworkTimeout);
    // Each failure writes the retry line before the line with the error code. Both delays are 2 s
    // because the two formats count their attempts separately.
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              "Load failed: NoFill\nRetrying in 2s...",
                              "Interstitial failed to load with error code: NoFill",
                              "Load failed: NetworkTimeout\nRetrying in 2s...",
                              "Rewarded ad failed to load with error code: NetworkTimeout"}));
}

TEST(AdMediationManager, RewardedOutcomesCarryTheTypeOfTheAdThatWasShown) {
    adtest::AdScene scene;
    engine::LogCapture log;
    std::vector<std::string> outcomes;
    auto earned = scene.manager->OnRewardedEarned.Connect(
        [&](RewardType t) { outcomes.push_back("earned " + std::to_string(int(t))); });
    auto closed = scene.manager->OnRewardedClosed.Connect(
        [&](RewardType t) { outcomes.push_back("closed " + std::to_string(int(t))); });

    // Nothing is loaded yet, so the request is refused and the type keeps the value it had before.
    // A refused request must not relabel a later outcome.
    scene.manager->ShowRewardedAd(RewardType::UnlockSong);
    EXPECT_EQ(log.Lines().back().text, "rewarded Ad not ready...");
    EXPECT_EQ(scene.manager->rewardType, RewardType::GetMoreGems);
    EXPECT_EQ(scene.sdk.Count("Show Rewarded"), 0);

    scene.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    // Showing uses up the loaded ad, which is why the next request finds nothing ready.
    scene.manager->ShowRewardedAd(RewardType::ContinuePlaying);
    EXPECT_EQ(log.Lines().back().text, "rewarded Showing...");
    EXPECT_EQ(scene.sdk.calls.back(), (Call{"Show Rewarded", "rewarded-a"}));
    // A request while nothing is ready changes nothing about the ad on screen.
    scene.manager->ShowRewardedAd(RewardType::UnlockSong);
    EXPECT_EQ(scene.manager->rewardType, RewardType::ContinuePlaying);

    log.Clear();
    scene.sdk.DeliverDisplayed(FullscreenFormat::Rewarded);
    scene.sdk.DeliverClicked(FullscreenFormat::Rewarded);
    scene.sdk.DeliverReward(FullscreenFormat::Rewarded);
    scene.sdk.DeliverRevenuePaid(FullscreenFormat::Rewarded);
    scene.sdk.DeliverHidden(FullscreenFormat::Rewarded);
    // The 1 is ContinuePlaying, the type of the ad that was shown, and not that of the refused
    // request made after it.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"earned 1", "closed 1"}));
    EXPECT_EQ(Texts(log),
              (std::vector<std::string>{"Rewarded ad displayed", "Rewarded ad clicked",
                                        "Rewarded ad received reward", "Rewarded ad revenue paid",
                                        "Rewarded ad dismissed", "rewarded Loading..."}));
    // Hiding the ad starts the next load, so one is on its way for the following request.
    EXPECT_EQ(scene.sdk.calls.back(), (Call{"Load Rewarded", "rewarded-a"}));
}

TEST(AdMediationManager, ADisplayFailureReloadsAtOnceWithoutAnOutcome) {
    adtest::AdScene scene;
    int outcomes = 0;
    auto closed = scene.manager->OnRewardedClosed.Connect([&](RewardType) { ++outcomes; });
    // Failure, load, failure leaves the counter at 1. Starting from a value other than zero, the
    // test can see that a display failure neither raises nor resets it.
    scene.sdk.DeliverLoadFailed(FullscreenFormat::Rewarded, AdErrorCode::NoFill);
    scene.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    scene.sdk.DeliverLoadFailed(FullscreenFormat::Rewarded, AdErrorCode::NoFill);
    ASSERT_EQ(scene.manager->rewardedRetryAttempt, 1);

    engine::LogCapture log;
    // No frame is run between this count and the next one, so the extra load must come from the
    // display failure itself and not from the pending retry.
    const int loads = scene.sdk.Count("Load Rewarded");
    scene.sdk.DeliverDisplayFailed(FullscreenFormat::Rewarded, AdErrorCode::AdDisplayFailed);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              "Rewarded ad failed to display with error code: AdDisplayFailed",
                              "rewarded Loading..."}));
    EXPECT_EQ(scene.sdk.Count("Load Rewarded"), loads + 1);
    EXPECT_EQ(scene.manager->rewardedRetryAttempt, 1);
    // The listener hears nothing, so a flow waiting for the ad to close is not told when the
    // display fails.
    EXPECT_EQ(outcomes, 0);
}

TEST(AdMediationManager, InterstitialCycleAndBannerLines) {
    adtest::AdScene scene;
    engine::LogCapture log;
    scene.manager->ShowInterstitial();
    scene.sdk.DeliverLoaded(FullscreenFormat::Interstitial);
    scene.manager->ShowInterstitial();
    scene.sdk.DeliverRevenuePaid(FullscreenFormat::Interstitial);
    // Hiding and a display failure each ask for the next interstitial, so the loading line appears
    // twice. The banner's failure is only logged, with no loading line after it.
    scene.sdk.DeliverHidden(FullscreenFormat::Interstitial);
    scene.sdk.DeliverDisplayFailed(FullscreenFormat::Interstitial, AdErrorCode::Unspecified);
    scene.sdk.DeliverBannerLoaded();
    scene.sdk.DeliverBannerLoadFailed(AdErrorCode::NoNetwork);
    EXPECT_EQ(Texts(log),
              (std::vector<std::string>{"Inter.not ready...", "Interstitial loaded",
                                        "Inter.Showing...", "Interstitial revenue paid",
                                        "Interstitial dismissed", "Inter.Loading...",
                                        "Interstitial failed to display with error code: "
                                        "Unspecified",
                                        "Inter.Loading...", "Banner ad loaded",
                                        "Banner ad failed to load with error code: NoNetwork"}));
}

TEST(AdMediationManager, SurvivesSceneLoadsAndALaterCopyRemovesItself) {
    ScriptedAdMediationSdk sdk;
    engine::Runtime runtime;
    AdMediationManager* made[2] = {nullptr, nullptr};
    int loads = 0;
    // Each scene builds its own manager, as when a player returns to a scene that contains one.
    // The array has room for exactly the two loads made below.
    auto build = [&](engine::Scene&) {
        made[loads++] = &runtime.CreateObject("ads").AddComponent<AdMediationManager>(sdk);
    };
    runtime.Scenes().RegisterScene("first", build);
    runtime.Scenes().RegisterScene("second", build);
    runtime.Scenes().LoadScene("first");
    runtime.Tick(0.016f);
    // Only the first manager is used from here on. The second pointer is never followed, as its
    // object removes itself.
    AdMediationManager* first = made[0];
    ASSERT_EQ(AdMediationManager::_Instance, first);
    sdk.CompleteInitialization();
    int earned = 0;
    auto connection = first->OnRewardedEarned.Connect([&](RewardType) { ++earned; });

    runtime.Scenes().LoadScene("second");
    runtime.Tick(0.016f);
    EXPECT_EQ(AdMediationManager::_Instance, first);
    // The survivor is the one object in the persistent scene, and the SDK was initialised once, so
    // the copy did not start it again.
    EXPECT_EQ(runtime.Scenes().PersistentScene().ObjectCount(), 1u);
    EXPECT_EQ(sdk.Count("InitializeSdk"), 1);
    sdk.DeliverReward(FullscreenFormat::Rewarded);
    // A copy still attached to the SDK could show up here as a second report of the same reward.
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(first->OnRewardedEarned.HandlerCount(), 1u);
}

TEST(AdMediationManager, LetsGoOfTheSdkAndTheSlotWhenDestroyed) {
    // Declared outside the block so that the SDK outlives the runtime and its handler lists can be
    // read afterwards.
    ScriptedAdMediationSdk sdk;
    {
        engine::Runtime runtime;
        auto& manager = runtime.CreateObject("ads").AddComponent<AdMediationManager>(sdk);
        runtime.Tick(0.016f);
        sdk.CompleteInitialization();
        // Leaves a retry waiting 2 s, so the manager is destroyed with work still pending.
        sdk.DeliverLoadFailed(FullscreenFormat::Rewarded, AdErrorCode::NoFill);
        runtime.Destroy(manager.GetGameObject());
        // The destruction takes effect during this tick, so the slot is checked after it.
        runtime.Tick(0.016f);
        EXPECT_EQ(AdMediationManager::_Instance, nullptr);
        runtime.Tick(3.0f);  // the pending retry is gone with it
    }
    EXPECT_EQ(sdk.Callbacks(FullscreenFormat::Rewarded).OnAdLoadFailedEvent.HandlerCount(), 0u);
    EXPECT_EQ(sdk.OnSdkInitializedEvent.HandlerCount(), 0u);
    // The one load is that of the initialisation. The tick of 3 s went past the retry's delay
    // without a second.
    EXPECT_EQ(sdk.Count("Load Rewarded"), 1);
}
