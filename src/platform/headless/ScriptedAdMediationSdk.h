#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AdMediationSdk.h"

namespace platform::headless {

// An ad SDK that does nothing by itself: it records every call and raises a callback only when
// the test says so (Deliver...), for the ad unit last named for that format. A delivered load
// makes the format ready; a show uses the ready ad up.
class ScriptedAdMediationSdk final : public AdMediationSdk {
public:
    struct Call {
        std::string op;        // "SetSdkKey", "InitializeSdk", "Load Rewarded", "ShowBanner", ...
        std::string argument;  // the ad unit id (empty for the initialisation calls)
        bool operator==(const Call&) const = default;
    };

    void SetSdkKey(std::string_view sdkKey) override;
    void InitializeSdk() override;
    void ShowMediationDebugger() override;
    void Load(FullscreenFormat format, std::string_view adUnitId) override;
    [[nodiscard]] bool IsReady(FullscreenFormat format, std::string_view adUnitId) override;
    void Show(FullscreenFormat format, std::string_view adUnitId) override;
    void CreateBanner(std::string_view adUnitId, AdViewPosition position) override;
    void SetBannerBackgroundColor(std::string_view adUnitId, engine::Color color) override;
    void ShowBanner(std::string_view adUnitId) override;
    void CreateMRec(std::string_view adUnitId, AdViewPosition position) override;
    void ShowMRec(std::string_view adUnitId) override;
    void HideMRec(std::string_view adUnitId) override;

    void CompleteInitialization();
    void SetReady(FullscreenFormat format, bool ready) { _ready[Index(format)] = ready; }
    [[nodiscard]] bool Ready(FullscreenFormat format) const { return _ready[Index(format)]; }

    void DeliverLoaded(FullscreenFormat format);
    void DeliverLoadFailed(FullscreenFormat format, AdErrorCode code);
    void DeliverDisplayFailed(FullscreenFormat format, AdErrorCode code);
    void DeliverDisplayed(FullscreenFormat format);
    void DeliverClicked(FullscreenFormat format);
    void DeliverHidden(FullscreenFormat format);
    void DeliverReward(FullscreenFormat format);
    void DeliverRevenuePaid(FullscreenFormat format);
    void DeliverBannerLoaded();
    void DeliverBannerLoadFailed(AdErrorCode code);

    // How many calls had this op.
    [[nodiscard]] int Count(std::string_view op) const;

    std::vector<Call> calls;
    bool keySet = false;  // the key itself is not kept
    bool debuggerOpen = false;
    bool bannerShown = false;
    engine::Color bannerColor{};
    AdViewPosition bannerPosition = AdViewPosition::TopCenter;

private:
    static constexpr int Index(FullscreenFormat format) { return static_cast<int>(format); }
    void Record(std::string_view op, FullscreenFormat format, std::string_view adUnitId);
    [[nodiscard]] AdInfo InfoFor(FullscreenFormat format) const;

    std::array<bool, kFullscreenFormatCount> _ready{};
    std::array<std::string, kFullscreenFormatCount> _unit;
    std::string _bannerUnit;
};

}  // namespace platform::headless
