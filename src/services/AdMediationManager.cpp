/*
 * Keeps ads loaded and shows them on request through a mediation SDK. Start connects to the SDK
 * and initialises it; OnSdkInitialized then sets up the interstitial, rewarded and banner ads. The
 * full-screen formats run in a cycle: load, show, and load again after the ad closes or fails to
 * display, with a growing delay after failed loads. A rewarded ad reports through OnRewardedEarned
 * and OnRewardedClosed, using the reward type remembered when it was shown. OnDestroy cuts the
 * connections and cancels waiting retries.
 */
#include "services/AdMediationManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"

namespace services {

using platform::AdErrorInfo;
using platform::AdInfo;
using platform::AdReward;
using platform::FullscreenFormat;

namespace {

// Limits the retry delay to 2^6 = 64 seconds.
constexpr std::int32_t kMaxRetryExponent = 6;

// A string_view need not end in a null character, so its length is passed along with the pointer;
// the precision in "%.*s" has to be an int, hence the cast.
void LogWithCode(const char* prefix, const AdErrorInfo& errorInfo) {
    const std::string_view name = platform::AdErrorCodeName(errorInfo.code);
    engine::Log::InfoFormat("%s%.*s", prefix, static_cast<int>(name.size()), name.data());
}

}  // namespace

// Set by the first manager to wake and cleared when that same manager goes.
AdMediationManager* AdMediationManager::_Instance = nullptr;

AdMediationManager::AdMediationManager(engine::GameObject& owner, platform::AdMediationSdk& sdk)
    : Component(owner), _sdk(sdk) {}

AdMediationManager::~AdMediationManager() {
    // Only the registered manager may clear the pointer; without this check a discarded copy would
    // unregister the live one.
    if (_Instance == this) {
        _Instance = nullptr;
    }
}

void AdMediationManager::Awake() {
    // The first manager to wake registers itself; a later one asks for its own object to be
    // destroyed, and Start's check keeps it away from the SDK meanwhile.
    if (_Instance == nullptr) {
        _Instance = this;
    } else {
        GetRuntime().Destroy(GetGameObject());
    }
    GetRuntime().DontDestroyOnLoad(GetGameObject());
}

void AdMediationManager::Start() {
    // A copy that is on its way out must not start the SDK a second time.
    if (_Instance != this) {
        return;
    }
    // The button is optional. The connection is kept so that OnDestroy can release it.
    if (mediationDebuggerButton != nullptr) {
        _debuggerClick =
            mediationDebuggerButton->onClick.Connect([this] { OpenMediationDebugger(); });
    }
    // The listener is connected and the key set before initialisation begins, so the completion
    // event cannot arrive unheard.
    Listen(_sdk.OnSdkInitializedEvent, &AdMediationManager::OnSdkInitialized);
    _sdk.SetSdkKey(sdkKey);
    _sdk.InitializeSdk();
}

void AdMediationManager::OnDestroy() {
    // The click handler and the retry timers capture this object, so they have to be dropped
    // before it goes, together with the SDK connections.
    _sdkConnections.clear();
    _debuggerClick.Release();
    CancelInvoke();
    if (_Instance == this) {
        _Instance = nullptr;
    }
}

// The delay doubles with each failure in a row: 1 gives 2 s, 2 gives 4 s, 3 gives 8 s, and 6 or
// more stay at 64 s.
double AdMediationManager::RetryDelaySeconds(std::int32_t consecutiveFailures) {
    return std::pow(2.0, static_cast<double>(std::min(kMaxRetryExponent, consecutiveFailures)));
}

// Returns a reference to one of its arguments, so callers must pass strings that outlive the
// result, never temporaries. Any platform value other than IOS selects the Android id.
const std::string& AdMediationManager::UnitId(const std::string& android,
                                              const std::string& ios) const {
    return unitPlatform == AdUnitPlatform::IOS ? ios : android;
}

void AdMediationManager::OpenMediationDebugger() {
    _sdk.ShowMediationDebugger();
}

// The first ads are requested from here and not from Start, since the SDK has to finish
// initialising first.
void AdMediationManager::OnSdkInitialized(const platform::SdkConfiguration& /*configuration*/) {
    engine::Log::Info("Ad mediation SDK initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    // The banner has to be created before the next call can show it.
    InitializeBannerAds();
    ToggleBannerVisibility();
}

// Takes the counter by reference and the load method as a pointer, so the full-screen formats
// share this code while each keeps its own count of failures. The matching loaded handler sets
// that count back to 0.
void AdMediationManager::ScheduleRetry(std::int32_t& retryAttempt, const AdErrorInfo& errorInfo,
                                       void (AdMediationManager::*load)()) {
    // Counted before the delay is worked out, so the first failure waits 2 s and not 1.
    ++retryAttempt;
    const double retryDelay = RetryDelaySeconds(retryAttempt);
    const std::string_view name = platform::AdErrorCodeName(errorInfo.code);
    engine::Log::InfoFormat("Load failed: %.*s\nRetrying in %ds...", static_cast<int>(name.size()),
                            name.data(), static_cast<int>(retryDelay));
    // The format is loaded again through the same method, so another failure comes back here with
    // a higher count. OnDestroy cancels the call if it is still waiting.
    Invoke([this, load] { (this->*load)(); }, static_cast<float>(retryDelay));
}

// Interstitial.

void AdMediationManager::InitializeInterstitialAds() {
    // The listeners are connected before the first load, so that its result is not missed.
    auto& callbacks = _sdk.Callbacks(FullscreenFormat::Interstitial);
    Listen(callbacks.OnAdLoadedEvent, &AdMediationManager::OnInterstitialLoadedEvent);
    Listen(callbacks.OnAdLoadFailedEvent, &AdMediationManager::OnInterstitialFailedEvent);
    Listen(callbacks.OnAdDisplayFailedEvent, &AdMediationManager::InterstitialFailedToDisplayEvent);
    Listen(callbacks.OnAdHiddenEvent, &AdMediationManager::OnInterstitialDismissedEvent);
    Listen(callbacks.OnAdRevenuePaidEvent, &AdMediationManager::OnInterstitialRevenuePaidEvent);
    LoadInterstitial();
}

// Used for the first load, for retries, and after an ad has closed or failed to display.
void AdMediationManager::LoadInterstitial() {
    engine::Log::Info("Inter.Loading...");
    _sdk.Load(FullscreenFormat::Interstitial, UnitId(Android_Inter, IOS_Inter));
}

void AdMediationManager::ShowInterstitial() {
    const std::string& id = UnitId(Android_Inter, IOS_Inter);
    // An ad that is not ready is neither queued nor requested here; loading is left to the set-up
    // and the event handlers.
    if (_sdk.IsReady(FullscreenFormat::Interstitial, id)) {
        engine::Log::Info("Inter.Showing...");
        _sdk.Show(FullscreenFormat::Interstitial, id);
    } else {
        engine::Log::Info("Inter.not ready...");
    }
}

void AdMediationManager::OnInterstitialLoadedEvent(std::string_view /*adUnitId*/,
                                                   const AdInfo& /*adInfo*/) {
    engine::Log::Info("Interstitial loaded");
    // Ends the run of failures, so the next failed load waits 2 s again.
    interstitialRetryAttempt = 0;
}

void AdMediationManager::OnInterstitialFailedEvent(std::string_view /*adUnitId*/,
                                                   const AdErrorInfo& errorInfo) {
    // The load is repeated by the timer, not at once, which keeps a lasting failure from causing a
    // rapid string of requests.
    ScheduleRetry(interstitialRetryAttempt, errorInfo, &AdMediationManager::LoadInterstitial);
    LogWithCode("Interstitial failed to load with error code: ", errorInfo);
}

void AdMediationManager::InterstitialFailedToDisplayEvent(std::string_view /*adUnitId*/,
                                                          const AdErrorInfo& errorInfo,
                                                          const AdInfo& /*adInfo*/) {
    LogWithCode("Interstitial failed to display with error code: ", errorInfo);
    // The ad did load, so a replacement is requested without delay and the retry count is left
    // alone.
    LoadInterstitial();
}

void AdMediationManager::OnInterstitialDismissedEvent(std::string_view /*adUnitId*/,
                                                      const AdInfo& /*adInfo*/) {
    engine::Log::Info("Interstitial dismissed");
    // The next ad is requested as soon as this one closes, to have it ready by the next call to
    // ShowInterstitial.
    LoadInterstitial();
}

void AdMediationManager::OnInterstitialRevenuePaidEvent(std::string_view /*adUnitId*/,
                                                        const AdInfo& /*adInfo*/) {
    engine::Log::Info("Interstitial revenue paid");
}

// Rewarded.

void AdMediationManager::InitializeRewardedAds() {
    // Follows the same pattern as the interstitial, with display, click and reward events added.
    // The reward and hidden events are the two that reach the rest of the game.
    auto& callbacks = _sdk.Callbacks(FullscreenFormat::Rewarded);
    Listen(callbacks.OnAdLoadedEvent, &AdMediationManager::OnRewardedAdLoadedEvent);
    Listen(callbacks.OnAdLoadFailedEvent, &AdMediationManager::OnRewardedAdFailedEvent);
    Listen(callbacks.OnAdDisplayFailedEvent, &AdMediationManager::OnRewardedAdFailedToDisplayEvent);
    Listen(callbacks.OnAdDisplayedEvent, &AdMediationManager::OnRewardedAdDisplayedEvent);
    Listen(callbacks.OnAdClickedEvent, &AdMediationManager::OnRewardedAdClickedEvent);
    Listen(callbacks.OnAdHiddenEvent, &AdMediationManager::OnRewardedAdDismissedEvent);
    Listen(callbacks.OnAdReceivedRewardEvent, &AdMediationManager::OnRewardedAdReceivedRewardEvent);
    Listen(callbacks.OnAdRevenuePaidEvent, &AdMediationManager::OnRewardedAdRevenuePaidEvent);
    LoadRewardedAd();
}

// Shares its ad unit choice with IsRewardedAdReady and ShowRewardedAd; all three must use the same
// id, or the readiness check would ask about an ad that was not the one loaded.
void AdMediationManager::LoadRewardedAd() {
    engine::Log::Info("rewarded Loading...");
    _sdk.Load(FullscreenFormat::Rewarded, UnitId(Android_rewarded, IOS_rewarded));
}

// Makes the same check as ShowRewardedAd, so a caller can find out beforehand whether an ad can be
// offered.
bool AdMediationManager::IsRewardedAdReady() {
    return _sdk.IsReady(FullscreenFormat::Rewarded, UnitId(Android_rewarded, IOS_rewarded));
}

void AdMediationManager::ShowRewardedAd(gameplay::RewardType reward) {
    const std::string& id = UnitId(Android_rewarded, IOS_rewarded);
    // On this path neither OnRewardedEarned nor OnRewardedClosed is raised, so a caller must not
    // wait for them after asking for an ad that is not ready.
    if (!_sdk.IsReady(FullscreenFormat::Rewarded, id)) {
        engine::Log::Info("rewarded Ad not ready...");
        return;
    }
    engine::Log::Info("rewarded Showing...");
    // Remembered before the ad is shown, because the SDK's later events do not carry the game's
    // reward type. A request that was turned down above leaves the earlier value in place.
    rewardType = reward;
    _sdk.Show(FullscreenFormat::Rewarded, id);
}

void AdMediationManager::OnRewardedAdLoadedEvent(std::string_view /*adUnitId*/,
                                                 const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded ad loaded");
    // Only the rewarded format's count is reset; the other formats keep theirs.
    rewardedRetryAttempt = 0;
}

void AdMediationManager::OnRewardedAdFailedEvent(std::string_view /*adUnitId*/,
                                                 const AdErrorInfo& errorInfo) {
    // Uses the rewarded format's own counter, so interstitial failures do not lengthen this wait.
    ScheduleRetry(rewardedRetryAttempt, errorInfo, &AdMediationManager::LoadRewardedAd);
    LogWithCode("Rewarded ad failed to load with error code: ", errorInfo);
}

void AdMediationManager::OnRewardedAdFailedToDisplayEvent(std::string_view /*adUnitId*/,
                                                          const AdErrorInfo& errorInfo,
                                                          const AdInfo& /*adInfo*/) {
    LogWithCode("Rewarded ad failed to display with error code: ", errorInfo);
    // Loads a replacement at once. This handler raises no event to the game, so a failed display
    // is not reported as a closed ad.
    LoadRewardedAd();
}

void AdMediationManager::OnRewardedAdDisplayedEvent(std::string_view /*adUnitId*/,
                                                    const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded ad displayed");
}

void AdMediationManager::OnRewardedAdClickedEvent(std::string_view /*adUnitId*/,
                                                  const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded ad clicked");
}

void AdMediationManager::OnRewardedAdDismissedEvent(std::string_view /*adUnitId*/,
                                                    const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded ad dismissed");
    // Raised on closing whether or not the reward was earned, so a listener that grants something
    // must go by OnRewardedEarned. It runs before the next load is requested.
    OnRewardedClosed.Raise(rewardType);
    LoadRewardedAd();
}

void AdMediationManager::OnRewardedAdReceivedRewardEvent(std::string_view /*adUnitId*/,
                                                         const AdReward& /*reward*/,
                                                         const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded ad received reward");
    // The SDK's own reward details are ignored; what was earned is told by the type given to
    // ShowRewardedAd.
    OnRewardedEarned.Raise(rewardType);
}

void AdMediationManager::OnRewardedAdRevenuePaidEvent(std::string_view /*adUnitId*/,
                                                      const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded ad revenue paid");
}

// Rewarded interstitial: handled like the others, but nothing starts it.

void AdMediationManager::InitializeRewardedInterstitialAds() {
    // Has to run once the SDK is initialised and before ShowRewardedInterstitialAd is of use,
    // since it connects the handlers and requests the first ad.
    auto& callbacks = _sdk.Callbacks(FullscreenFormat::RewardedInterstitial);
    Listen(callbacks.OnAdLoadedEvent, &AdMediationManager::OnRewardedInterstitialAdLoadedEvent);
    Listen(callbacks.OnAdLoadFailedEvent, &AdMediationManager::OnRewardedInterstitialAdFailedEvent);
    Listen(callbacks.OnAdDisplayFailedEvent,
           &AdMediationManager::OnRewardedInterstitialAdFailedToDisplayEvent);
    Listen(callbacks.OnAdDisplayedEvent,
           &AdMediationManager::OnRewardedInterstitialAdDisplayedEvent);
    Listen(callbacks.OnAdClickedEvent, &AdMediationManager::OnRewardedInterstitialAdClickedEvent);
    Listen(callbacks.OnAdHiddenEvent, &AdMediationManager::OnRewardedInterstitialAdDismissedEvent);
    Listen(callbacks.OnAdReceivedRewardEvent,
           &AdMediationManager::OnRewardedInterstitialAdReceivedRewardEvent);
    Listen(callbacks.OnAdRevenuePaidEvent,
           &AdMediationManager::OnRewardedInterstitialAdRevenuePaidEvent);
    LoadRewardedInterstitialAd();
}

void AdMediationManager::LoadRewardedInterstitialAd() {
    engine::Log::Info("rewardedInter Loading...");
    _sdk.Load(FullscreenFormat::RewardedInterstitial,
              UnitId(Android_rewardedInter, IOS_rewardedInter));
}

// Takes no reward type, unlike ShowRewardedAd, and leaves the remembered one unchanged.
void AdMediationManager::ShowRewardedInterstitialAd() {
    const std::string& id = UnitId(Android_rewardedInter, IOS_rewardedInter);
    if (_sdk.IsReady(FullscreenFormat::RewardedInterstitial, id)) {
        engine::Log::Info("rewardedInter Showing...");
        _sdk.Show(FullscreenFormat::RewardedInterstitial, id);
    } else {
        engine::Log::Info("rewardedInter Ad not ready...");
    }
}

void AdMediationManager::OnRewardedInterstitialAdLoadedEvent(std::string_view /*adUnitId*/,
                                                             const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded interstitial ad loaded");
    // This format also has a count of its own, so its delays are independent of the other two.
    rewardedInterstitialRetryAttempt = 0;
}

void AdMediationManager::OnRewardedInterstitialAdFailedEvent(std::string_view /*adUnitId*/,
                                                             const AdErrorInfo& errorInfo) {
    // Waits as the other formats do: 2 s after the first failure, doubling up to 64 s.
    ScheduleRetry(rewardedInterstitialRetryAttempt, errorInfo,
                  &AdMediationManager::LoadRewardedInterstitialAd);
    LogWithCode("Rewarded interstitial ad failed to load with error code: ", errorInfo);
}

void AdMediationManager::OnRewardedInterstitialAdFailedToDisplayEvent(std::string_view /*adUnitId*/,
                                                                      const AdErrorInfo& errorInfo,
                                                                      const AdInfo& /*adInfo*/) {
    LogWithCode("Rewarded interstitial ad failed to display with error code: ", errorInfo);
    // Requests a replacement at once, without counting this as a failed load.
    LoadRewardedInterstitialAd();
}

void AdMediationManager::OnRewardedInterstitialAdDisplayedEvent(std::string_view /*adUnitId*/,
                                                                const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded interstitial ad displayed");
}

void AdMediationManager::OnRewardedInterstitialAdClickedEvent(std::string_view /*adUnitId*/,
                                                              const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded interstitial ad clicked");
}

void AdMediationManager::OnRewardedInterstitialAdDismissedEvent(std::string_view /*adUnitId*/,
                                                                const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded interstitial ad dismissed");
    // Keeps the load cycle going; OnRewardedClosed is not raised for this format.
    LoadRewardedInterstitialAd();
}

void AdMediationManager::OnRewardedInterstitialAdReceivedRewardEvent(std::string_view /*adUnitId*/,
                                                                     const AdReward& /*reward*/,
                                                                     const AdInfo& /*adInfo*/) {
    // The reward is only logged here; OnRewardedEarned is raised for the plain rewarded format
    // alone.
    engine::Log::Info("Rewarded interstitial ad received reward");
}

void AdMediationManager::OnRewardedInterstitialAdRevenuePaidEvent(std::string_view /*adUnitId*/,
                                                                  const AdInfo& /*adInfo*/) {
    engine::Log::Info("Rewarded interstitial ad revenue paid");
}

// Banner.

void AdMediationManager::InitializeBannerAds() {
    // The listeners come before the banner is created, so that its first load result is heard.
    Listen(_sdk.Banner.OnAdLoadedEvent, &AdMediationManager::OnBannerAdLoadedEvent);
    Listen(_sdk.Banner.OnAdLoadFailedEvent, &AdMediationManager::OnBannerAdLoadFailedEvent);
    Listen(_sdk.Banner.OnAdClickedEvent, &AdMediationManager::OnBannerAdClickedEvent);
    Listen(_sdk.Banner.OnAdRevenuePaidEvent, &AdMediationManager::OnBannerAdRevenuePaidEvent);
    const std::string& id = UnitId(Android_banner, IOS_banner);
    // Later banner calls find the banner by this id, so it has to be created before its colour is
    // set.
    _sdk.CreateBanner(id, platform::AdViewPosition::BottomCenter);
    _sdk.SetBannerBackgroundColor(id, engine::Color::White());
}

void AdMediationManager::ToggleBannerVisibility() {
    _sdk.ShowBanner(UnitId(Android_banner, IOS_banner));
    engine::Log::Info("Hide Banner");
}

void AdMediationManager::OnBannerAdLoadedEvent(std::string_view /*adUnitId*/,
                                               const AdInfo& /*adInfo*/) {
    engine::Log::Info("Banner ad loaded");
}

void AdMediationManager::OnBannerAdLoadFailedEvent(std::string_view /*adUnitId*/,
                                                   const AdErrorInfo& errorInfo) {
    // A failed banner load is only logged; ScheduleRetry serves just the full-screen formats.
    LogWithCode("Banner ad failed to load with error code: ", errorInfo);
}

void AdMediationManager::OnBannerAdClickedEvent(std::string_view /*adUnitId*/,
                                                const AdInfo& /*adInfo*/) {
    engine::Log::Info("Banner ad clicked");
}

void AdMediationManager::OnBannerAdRevenuePaidEvent(std::string_view /*adUnitId*/,
                                                    const AdInfo& /*adInfo*/) {
    engine::Log::Info("Banner ad revenue paid");
}

// MREC: kept for scene controls; no path of the game reaches it.

void AdMediationManager::InitializeMRecAds() {
    // Creates the ad view without showing it; that is left to ToggleMRecVisibility, which must
    // come after this.
    Listen(_sdk.MRec.OnAdLoadedEvent, &AdMediationManager::OnMRecAdLoadedEvent);
    Listen(_sdk.MRec.OnAdLoadFailedEvent, &AdMediationManager::OnMRecAdLoadFailedEvent);
    Listen(_sdk.MRec.OnAdClickedEvent, &AdMediationManager::OnMRecAdClickedEvent);
    Listen(_sdk.MRec.OnAdRevenuePaidEvent, &AdMediationManager::OnMRecAdRevenuePaidEvent);
    _sdk.CreateMRec(UnitId(Android_MRec, IOS_MRec), platform::AdViewPosition::BottomCenter);
}

void AdMediationManager::ToggleMRecVisibility() {
    const std::string& id = UnitId(Android_MRec, IOS_MRec);
    // The flag records what this method last asked for, not what the SDK reports, so showing or
    // hiding the view by another route would put the two out of step.
    if (isMRecShowing) {
        _sdk.HideMRec(id);
    } else {
        _sdk.ShowMRec(id);
    }
    isMRecShowing = !isMRecShowing;
}

void AdMediationManager::OnMRecAdLoadedEvent(std::string_view /*adUnitId*/,
                                             const AdInfo& /*adInfo*/) {
    engine::Log::Info("MRec ad loaded");
}

void AdMediationManager::OnMRecAdLoadFailedEvent(std::string_view /*adUnitId*/,
                                                 const AdErrorInfo& errorInfo) {
    // Logged only, as for the banner, with no retry from this class.
    LogWithCode("MRec ad failed to load with error code: ", errorInfo);
}

void AdMediationManager::OnMRecAdClickedEvent(std::string_view /*adUnitId*/,
                                              const AdInfo& /*adInfo*/) {
    engine::Log::Info("MRec ad clicked");
}

void AdMediationManager::OnMRecAdRevenuePaidEvent(std::string_view /*adUnitId*/,
                                                  const AdInfo& /*adInfo*/) {
    engine::Log::Info("MRec ad revenue paid");
}

}  // namespace services
