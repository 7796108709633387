/*
 * Runs the desktop's ads end to end: the results flow asks the manager, the manager asks the house
 * SDK, and the overlay draws what the SDK shows. Play moves all of them on together, and the tests
 * check the overlay's panels and the outcomes the flow heard. One test has ads to fill the
 * requests, the other has none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "boot/HouseAdsBuilder.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/HouseAdsOverlay.h"
#include "platform/HouseAdsSdk.h"
#include "services/AdMediationManager.h"
#include "services/ResultsAdsController.h"

using platform::HouseAdsSdk;

namespace {

// The desktop's ad stack as the app builds it (house SDK, overlay, manager with the placeholder
// settings, debugger control), with the results screen's continue flow.
struct DesktopAds {
    // The fill setting alone decides whether loads succeed; the rest of the stack is built the
    // same way for both tests.
    explicit DesktopAds(platform::HouseAdsFill fill) : sdk(platform::HouseAdsSettings::For(fill)) {
        runtime.GetScreen().SetSize(540, 960);
        const boot::HouseAdsObjects made = boot::BuildHouseAds(
            runtime, sdk, boot::AdMediationSettings::HouseAdsPlaceholders(), true);
        overlay = made.overlay;
        debuggerButton = made.debuggerButton;
        results = &runtime.CreateObject("results").AddComponent<services::ResultsAdsController>();
        connections.emplace_back(
            results->OnRewardEarned.Connect([this] { heard.push_back("earned"); }));
        connections.emplace_back(
            results->OnRewardClosed.Connect([this] { heard.push_back("closed"); }));
    }
    // Steps of 0.125 s add up without rounding error, so 1 s is exactly 8 frames.
    void Play(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.125f) {
            runtime.Tick(0.125f);
        }
    }

    // Declared before the runtime, so it is destroyed after the objects that were built with a
    // reference to it.
    HouseAdsSdk sdk;
    engine::Runtime runtime;
    platform::HouseAdsOverlay* overlay = nullptr;
    engine::Button* debuggerButton = nullptr;
    services::ResultsAdsController* results = nullptr;
    std::vector<std::string> heard;
    // Declared last and so released first, while the list its handlers write to still exists. The
    // handlers capture this, so the scene must stay where it was built.
    std::vector<engine::ScopedConnection> connections;
};

}  // namespace

TEST(DesktopAds, AWatchedContinueAdRewardsThenClosesAndTheNextOneLoads) {
    DesktopAds ads(platform::HouseAdsFill::Fill);
    // Time for the SDK to initialise and for the first ads to load.
    ads.Play(3.0f);
    ASSERT_TRUE(ads.sdk.IsInitialized());
    EXPECT_TRUE(ads.overlay->BannerStrip().ActiveSelf());

    ads.results->ShowRewardedAdd();
    ads.Play(1.0f);
    EXPECT_TRUE(ads.overlay->FullscreenPanel().ActiveSelf());
    EXPECT_EQ(ads.overlay->Title().GetText(), "Advertisement");
    {
        // The game's frames go on under the ad, its countdown included, without allocating.
        bench::AllocationScope scope;
        // The ad has been open for a second by now, so the count covers steady frames and not the
        // opening of the panel.
        ads.Play(3.0f);
        EXPECT_EQ(scope.Count(), 0u);
    }
    ads.Play(2.0f);
    // Six seconds after the request the reward has been given, but the ad stays open until its
    // close button is used.
    EXPECT_EQ(ads.heard, (std::vector<std::string>{"earned"}));
    ads.overlay->CloseButton().Click();
    ads.Play(0.125f);
    EXPECT_EQ(ads.heard, (std::vector<std::string>{"earned", "closed"}));
    ads.Play(2.0f);
    EXPECT_TRUE(
        ads.sdk.IsReady(platform::FullscreenFormat::Rewarded, HouseAdsSdk::kPlaceholderRewardedId));

    // The "Ads" control near the top right corner opens the debugger, which lists every unit.
    const engine::Vector2 corner{540 * 0.92f, 960 * 0.92f};
    // Press and release go into separate frames, so the button sees a whole click. On the 540 by
    // 960 screen the point is 496.8, 883.2.
    ads.runtime.GetInput().QueueTouch({0, corner, engine::TouchPhase::Began, 0.0});
    ads.Play(0.125f);
    ads.runtime.GetInput().QueueTouch({0, corner, engine::TouchPhase::Ended, 0.0});
    ads.Play(0.25f);
    EXPECT_TRUE(ads.overlay->DebuggerPanel().ActiveSelf());
    const std::string& list = ads.overlay->DebuggerList().GetText();
    for (const char* id :
         {HouseAdsSdk::kPlaceholderBannerId, HouseAdsSdk::kPlaceholderInterstitialId,
          HouseAdsSdk::kPlaceholderRewardedId}) {
        EXPECT_NE(list.find(id), std::string::npos) << list;
    }
    EXPECT_EQ(list.find(HouseAdsSdk::kPlaceholderSdkKey), std::string::npos);  // never shown
}

TEST(DesktopAds, WithoutFillTheManagerKeepsRetryingAndTheFlowHearsNothing) {
    DesktopAds ads(platform::HouseAdsFill::NoFill);
    ads.Play(20.0f);
    auto* manager = services::AdMediationManager::_Instance;
    ASSERT_NE(manager, nullptr);
    // With waits of 2, 4 and 8 s, the fourth failure comes about 14 s after the first, plus the
    // loading times. Asking for three leaves room for those within the 20 s.
    EXPECT_GE(manager->rewardedRetryAttempt, 3);
    ads.results->ShowRewardedAdd();
    ads.Play(1.0f);
    // A request without a ready ad reports neither a reward nor a close, so the flow cannot count
    // on an answer.
    EXPECT_TRUE(ads.heard.empty());
    EXPECT_FALSE(ads.overlay->FullscreenPanel().ActiveSelf());
}
