#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"
#include "platform/HouseAdsOverlay.h"
#include "platform/HouseAdsSdk.h"
#include "services/AdMediationManager.h"
#include "services/ResultsAdsController.h"

using platform::HouseAdsSdk;

namespace {

// The desktop's ad stack as the app builds it: the house SDK and its overlay, the manager with
// placeholder settings, a debugger button, and the results screen's continue flow.
struct DesktopAds {
    explicit DesktopAds(platform::HouseAdsFill fill) : sdk(platform::HouseAdsSettings::For(fill)) {
        runtime.GetScreen().SetSize(540, 960);
        overlay = &runtime.CreateObject("house ads").AddComponent<platform::HouseAdsOverlay>(sdk);
        auto& manager = runtime.CreateObject("ads").AddComponent<services::AdMediationManager>(sdk);
        manager.sdkKey = HouseAdsSdk::kPlaceholderSdkKey;
        manager.Android_banner = HouseAdsSdk::kPlaceholderBannerId;
        manager.Android_Inter = HouseAdsSdk::kPlaceholderInterstitialId;
        manager.Android_rewarded = HouseAdsSdk::kPlaceholderRewardedId;
        debuggerButton = &runtime.CreateObject("debugger").AddComponent<engine::Button>();
        manager.mediationDebuggerButton = debuggerButton;
        results = &runtime.CreateObject("results").AddComponent<services::ResultsAdsController>();
        connections.emplace_back(
            results->OnRewardEarned.Connect([this] { heard.push_back("earned"); }));
        connections.emplace_back(
            results->OnRewardClosed.Connect([this] { heard.push_back("closed"); }));
    }
    void Play(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.125f) {
            runtime.Tick(0.125f);
        }
    }

    HouseAdsSdk sdk;
    engine::Runtime runtime;
    platform::HouseAdsOverlay* overlay = nullptr;
    engine::Button* debuggerButton = nullptr;
    services::ResultsAdsController* results = nullptr;
    std::vector<std::string> heard;
    std::vector<engine::ScopedConnection> connections;
};

}  // namespace

TEST(DesktopAds, AWatchedContinueAdRewardsThenClosesAndTheNextOneLoads) {
    DesktopAds ads(platform::HouseAdsFill::Fill);
    ads.Play(3.0f);
    ASSERT_TRUE(ads.sdk.IsInitialized());
    EXPECT_TRUE(ads.overlay->BannerStrip().ActiveSelf());

    ads.results->ShowRewardedAdd();
    ads.Play(6.0f);
    EXPECT_EQ(ads.heard, (std::vector<std::string>{"earned"}));
    ads.overlay->CloseButton().Click();
    ads.Play(0.125f);
    EXPECT_EQ(ads.heard, (std::vector<std::string>{"earned", "closed"}));
    ads.Play(2.0f);
    EXPECT_TRUE(
        ads.sdk.IsReady(platform::FullscreenFormat::Rewarded, HouseAdsSdk::kPlaceholderRewardedId));

    ads.debuggerButton->Click();
    ads.Play(0.125f);
    EXPECT_TRUE(ads.overlay->DebuggerPanel().ActiveSelf());
}

TEST(DesktopAds, WithoutFillTheManagerKeepsRetryingAndTheFlowHearsNothing) {
    DesktopAds ads(platform::HouseAdsFill::NoFill);
    ads.Play(20.0f);
    auto* manager = services::AdMediationManager::_Instance;
    ASSERT_NE(manager, nullptr);
    EXPECT_GE(manager->rewardedRetryAttempt, 3);
    ads.results->ShowRewardedAdd();
    ads.Play(1.0f);
    EXPECT_TRUE(ads.heard.empty());
    EXPECT_FALSE(ads.overlay->FullscreenPanel().ActiveSelf());
}
