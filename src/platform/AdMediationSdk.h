#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace platform {

// The three formats that take over the screen; each has its own ad units and callbacks.
enum class FullscreenFormat : std::uint8_t { Interstitial, Rewarded, RewardedInterstitial };
inline constexpr int kFullscreenFormatCount = 3;

// Where a banner or an MREC sits on the screen.
enum class AdViewPosition : std::uint8_t { BottomCenter, TopCenter };

// The SDK's error codes. Callers use only their names (AdErrorCodeName).
enum class AdErrorCode : std::uint8_t {
    Unspecified,
    NoFill,
    AdLoadFailed,
    AdDisplayFailed,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
    InvalidAdUnitId,
};

[[nodiscard]] std::string_view AdErrorCodeName(AdErrorCode code);
// "Interstitial", "Rewarded" or "RewardedInterstitial".
[[nodiscard]] std::string_view FullscreenFormatName(FullscreenFormat format);

struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

// What the SDK tells about the ad behind a callback.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string networkName;
    double revenue = 0.0;
};

struct AdReward {
    std::string label;
    std::int32_t amount = 0;
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
};

// The callbacks of one full-screen format.
struct FullscreenAdCallbacks {
    engine::Event<std::string_view, const AdInfo&> OnAdLoadedEvent;
    engine::Event<std::string_view, const AdErrorInfo&> OnAdLoadFailedEvent;
    engine::Event<std::string_view, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    engine::Event<std::string_view, const AdInfo&> OnAdDisplayedEvent;
    engine::Event<std::string_view, const AdInfo&> OnAdClickedEvent;
    engine::Event<std::string_view, const AdInfo&> OnAdHiddenEvent;
    engine::Event<std::string_view, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
    engine::Event<std::string_view, const AdInfo&> OnAdRevenuePaidEvent;
};

// The callbacks of a banner or an MREC.
struct AdViewCallbacks {
    engine::Event<std::string_view, const AdInfo&> OnAdLoadedEvent;
    engine::Event<std::string_view, const AdErrorInfo&> OnAdLoadFailedEvent;
    engine::Event<std::string_view, const AdInfo&> OnAdClickedEvent;
    engine::Event<std::string_view, const AdInfo&> OnAdRevenuePaidEvent;
};

// The ad-mediation service: initialisation with a key, full-screen ads (load, ready, show),
// banners and MRECs, and the mediation debugger. Implementations raise the callbacks on the
// game's main thread, from inside the frame loop, never from within another thread.
class AdMediationSdk {
public:
    AdMediationSdk() = default;
    virtual ~AdMediationSdk() = default;
    AdMediationSdk(const AdMediationSdk&) = delete;
    AdMediationSdk& operator=(const AdMediationSdk&) = delete;

    virtual void SetSdkKey(std::string_view sdkKey) = 0;
    // Starts initialisation; OnSdkInitializedEvent follows once it is done.
    virtual void InitializeSdk() = 0;
    virtual void ShowMediationDebugger() = 0;

    virtual void Load(FullscreenFormat format, std::string_view adUnitId) = 0;
    [[nodiscard]] virtual bool IsReady(FullscreenFormat format, std::string_view adUnitId) = 0;
    virtual void Show(FullscreenFormat format, std::string_view adUnitId) = 0;

    virtual void CreateBanner(std::string_view adUnitId, AdViewPosition position) = 0;
    virtual void SetBannerBackgroundColor(std::string_view adUnitId, engine::Color color) = 0;
    virtual void ShowBanner(std::string_view adUnitId) = 0;

    virtual void CreateMRec(std::string_view adUnitId, AdViewPosition position) = 0;
    virtual void ShowMRec(std::string_view adUnitId) = 0;
    virtual void HideMRec(std::string_view adUnitId) = 0;

    [[nodiscard]] FullscreenAdCallbacks& Callbacks(FullscreenFormat format) {
        return _fullscreen[static_cast<int>(format)];
    }

    engine::Event<const SdkConfiguration&> OnSdkInitializedEvent;
    AdViewCallbacks Banner;
    AdViewCallbacks MRec;

private:
    FullscreenAdCallbacks _fullscreen[kFullscreenFormatCount];
};

}  // namespace platform
