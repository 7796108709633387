#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "gameplay/level/RewardType.h"
#include "platform/AdMediationSdk.h"

namespace engine {
class Button;
}  // namespace engine

namespace services {

// Which set of ad unit ids the build uses.
enum class AdUnitPlatform : std::uint8_t { Android, IOS };

// The one component the game shows ads through; survives scene loads, a later copy removes
// itself. Initialises the SDK, keeps an interstitial and a rewarded ad loaded (reload after each
// show, exponential back-off after failed loads), shows the bottom banner, and reports rewarded
// outcomes tagged with the reward type that was pending when the ad was shown.
class AdMediationManager : public engine::Component {
public:
    AdMediationManager(engine::GameObject& owner, platform::AdMediationSdk& sdk);
    ~AdMediationManager() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowRewardedAd(gameplay::RewardType reward);
    // Whether ShowRewardedAd would show an ad now (one is loaded); without one it reports nothing.
    [[nodiscard]] bool IsRewardedAdReady();
    void ShowInterstitial();
    void ShowRewardedInterstitialAd();
    // Always shows the banner.
    void ToggleBannerVisibility();

    // Seconds before the next load after n consecutive failures: 2^min(6, n).
    [[nodiscard]] static double RetryDelaySeconds(std::int32_t consecutiveFailures);

    engine::Event<gameplay::RewardType> OnRewardedEarned;
    engine::Event<gameplay::RewardType> OnRewardedClosed;

    // Settings; the key goes to the SDK and nowhere else (never to the log).
    std::string sdkKey;
    std::string Android_banner;
    std::string Android_Inter;
    std::string Android_rewarded;
    std::string Android_rewardedInter;
    std::string Android_MRec;
    std::string IOS_banner;
    std::string IOS_Inter;
    std::string IOS_rewarded;
    std::string IOS_rewardedInter;
    std::string IOS_MRec;
    engine::Button* mediationDebuggerButton = nullptr;
    AdUnitPlatform unitPlatform = AdUnitPlatform::Android;

    bool isMRecShowing = false;
    std::int32_t interstitialRetryAttempt = 0;
    std::int32_t rewardedRetryAttempt = 0;
    std::int32_t rewardedInterstitialRetryAttempt = 0;

    static AdMediationManager* _Instance;

    gameplay::RewardType rewardType = gameplay::RewardType::GetMoreGems;

private:
    void OpenMediationDebugger();
    void OnSdkInitialized(const platform::SdkConfiguration& configuration);

    void InitializeInterstitialAds();
    void LoadInterstitial();
    void InitializeRewardedAds();
    void LoadRewardedAd();
    void InitializeRewardedInterstitialAds();
    void LoadRewardedInterstitialAd();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void ToggleMRecVisibility();

    // Counts the failure and schedules the format's next load after the back-off.
    void ScheduleRetry(std::int32_t& retryAttempt, const platform::AdErrorInfo& errorInfo,
                       void (AdMediationManager::*load)());

    void OnInterstitialLoadedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialFailedEvent(std::string_view adUnitId,
                                   const platform::AdErrorInfo& errorInfo);
    void InterstitialFailedToDisplayEvent(std::string_view adUnitId,
                                          const platform::AdErrorInfo& errorInfo,
                                          const platform::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);

    void OnRewardedAdLoadedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(std::string_view adUnitId, const platform::AdErrorInfo& errorInfo);
    void OnRewardedAdFailedToDisplayEvent(std::string_view adUnitId,
                                          const platform::AdErrorInfo& errorInfo,
                                          const platform::AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(std::string_view adUnitId,
                                         const platform::AdReward& reward,
                                         const platform::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);

    void OnRewardedInterstitialAdLoadedEvent(std::string_view adUnitId,
                                             const platform::AdInfo& adInfo);
    void OnRewardedInterstitialAdFailedEvent(std::string_view adUnitId,
                                             const platform::AdErrorInfo& errorInfo);
    void OnRewardedInterstitialAdFailedToDisplayEvent(std::string_view adUnitId,
                                                      const platform::AdErrorInfo& errorInfo,
                                                      const platform::AdInfo& adInfo);
    void OnRewardedInterstitialAdDisplayedEvent(std::string_view adUnitId,
                                                const platform::AdInfo& adInfo);
    void OnRewardedInterstitialAdClickedEvent(std::string_view adUnitId,
                                              const platform::AdInfo& adInfo);
    void OnRewardedInterstitialAdDismissedEvent(std::string_view adUnitId,
                                                const platform::AdInfo& adInfo);
    void OnRewardedInterstitialAdReceivedRewardEvent(std::string_view adUnitId,
                                                     const platform::AdReward& reward,
                                                     const platform::AdInfo& adInfo);
    void OnRewardedInterstitialAdRevenuePaidEvent(std::string_view adUnitId,
                                                  const platform::AdInfo& adInfo);

    void OnBannerAdLoadedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdLoadFailedEvent(std::string_view adUnitId,
                                   const platform::AdErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);

    void OnMRecAdLoadedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnMRecAdLoadFailedEvent(std::string_view adUnitId, const platform::AdErrorInfo& errorInfo);
    void OnMRecAdClickedEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);
    void OnMRecAdRevenuePaidEvent(std::string_view adUnitId, const platform::AdInfo& adInfo);

    // The id of this build's platform.
    [[nodiscard]] const std::string& UnitId(const std::string& android,
                                            const std::string& ios) const;

    // Connections rather than delegates: the SDK may go before or after the manager.
    template <typename... Args>
    void Listen(engine::Event<Args...>& event, void (AdMediationManager::*handler)(Args...)) {
        _sdkConnections.emplace_back(
            event.Connect([this, handler](Args... args) { (this->*handler)(args...); }));
    }

    platform::AdMediationSdk& _sdk;
    std::vector<engine::ScopedConnection> _sdkConnections;
    engine::ScopedConnection _debuggerClick;
};

}  // namespace services
