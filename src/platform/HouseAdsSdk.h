#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "platform/AdMediationSdk.h"
#include "platform/HouseAdsFill.h"

namespace platform {

struct HouseAdsSettings {
    float initializeDelaySeconds = 0.75f;
    float loadDelaySeconds = 1.0f;
    float fillRate = 1.0f;             // share of loads that bring an ad
    float displayFailureRate = 0.0f;   // share of shows that fail
    float countdownSeconds = 5.0f;     // a rewarded ad pays when it has run this long
    float adViewRetrySeconds = 10.0f;  // banners and MRECs try again by themselves
    std::uint32_t seed = 0xAD5u;

    [[nodiscard]] static HouseAdsSettings For(HouseAdsFill fill);
};

enum class HouseAdKind : std::uint8_t {
    Interstitial,
    Rewarded,
    RewardedInterstitial,
    Banner,
    MRec
};
enum class HouseAdState : std::uint8_t { Idle, Loading, Ready, Showing, Failed };

// One ad unit as the SDK knows it.
struct HouseAdUnit {
    HouseAdKind kind = HouseAdKind::Interstitial;
    std::string adUnitId;
    HouseAdState state = HouseAdState::Idle;
    float secondsLeft = 0.0f;  // of the load under way, or until a failed ad view tries again
    AdErrorCode lastError = AdErrorCode::Unspecified;
    bool visible = false;  // ad views: asked to be shown
    engine::Color background = engine::Color::White();
    AdViewPosition position = AdViewPosition::BottomCenter;
};

// The desktop's ad SDK: the game's own "house ads", served locally. Initialises after a short
// delay, fills loads by the settings' rate after a delay, shows one full-screen ad at a time
// with a countdown (a rewarded ad pays when it runs out) until the player closes it, and keeps
// banners and MRECs. It is driven by Tick from the frame loop and raises every callback there or
// inside the call that causes it (Close, Click), on the main thread. It draws nothing itself:
// HouseAdsOverlay shows its state through the engine's UI.
class HouseAdsSdk final : public AdMediationSdk {
public:
    // Placeholder settings for a desktop scene's ad manager; any non-empty key and id will do.
    static constexpr const char* kPlaceholderSdkKey = "house-ads";
    static constexpr const char* kPlaceholderBannerId = "house-banner";
    static constexpr const char* kPlaceholderInterstitialId = "house-interstitial";
    static constexpr const char* kPlaceholderRewardedId = "house-rewarded";

    explicit HouseAdsSdk(const HouseAdsSettings& settings = {});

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

    // Advances initialisation, loads and the ad on screen by dtSeconds of game time.
    void Tick(float dtSeconds);

    // The player's controls.
    void Close();  // the close control of the full-screen ad
    void Click();  // the full-screen ad itself
    void ClickBanner();
    void CloseMediationDebugger();

    [[nodiscard]] bool IsInitialized() const { return _initialized; }
    [[nodiscard]] const std::vector<HouseAdUnit>& Units() const { return _units; }
    // The full-screen ad on screen, or nullptr.
    [[nodiscard]] const HouseAdUnit* ShowingUnit() const;
    // Whole seconds left on the countdown of the ad on screen, rounded up; 0 when it has run out.
    [[nodiscard]] int CountdownSecondsLeft() const;
    [[nodiscard]] bool RewardEarned() const { return _showing && _showing->rewardGranted; }
    // A loaded ad view that is asked to be shown, or nullptr.
    [[nodiscard]] const HouseAdUnit* VisibleBanner() const {
        return VisibleView(HouseAdKind::Banner);
    }
    [[nodiscard]] const HouseAdUnit* VisibleMRec() const { return VisibleView(HouseAdKind::MRec); }
    [[nodiscard]] bool DebuggerOpen() const { return _debuggerOpen; }
    // "initialising", "initialised" or "no SDK key".
    [[nodiscard]] std::string_view StatusText() const;
    // Grows by one on every change the overlay shows, so it redraws only then.
    [[nodiscard]] std::uint64_t Revision() const { return _revision; }

    [[nodiscard]] static std::string_view KindName(HouseAdKind kind);
    [[nodiscard]] static std::string_view StateName(HouseAdState state);

private:
    struct Showing {
        std::size_t unit = 0;
        float elapsedSeconds = 0.0f;
        bool announced = false;  // displayed (or failed) reported
        bool rewardGranted = false;
    };

    static HouseAdKind KindOf(FullscreenFormat format);
    static FullscreenFormat FormatOf(HouseAdKind kind);
    static bool IsAdView(HouseAdKind kind) {
        return kind == HouseAdKind::Banner || kind == HouseAdKind::MRec;
    }
    static bool PaysReward(HouseAdKind kind) {
        return kind == HouseAdKind::Rewarded || kind == HouseAdKind::RewardedInterstitial;
    }

    [[nodiscard]] std::optional<std::size_t> Find(HouseAdKind kind, std::string_view id) const;
    std::size_t FindOrAdd(HouseAdKind kind, std::string_view id);
    [[nodiscard]] const HouseAdUnit* VisibleView(HouseAdKind kind) const;
    void StartLoad(std::size_t unit);
    void FinishLoad(std::size_t unit);
    void AdvanceShowing(float dtSeconds);
    [[nodiscard]] AdErrorCode DrawLoadError();
    // Made once per unit and kept where a callback that adds units cannot move it, so raising
    // it copies no strings.
    [[nodiscard]] const AdInfo& InfoOf(std::size_t unit) const;
    void Touch() { ++_revision; }

    HouseAdsSettings _settings;
    engine::Random _random;
    bool _hasKey = false;
    bool _initializing = false;
    bool _initialized = false;
    float _initializeSecondsLeft = 0.0f;
    bool _debuggerOpen = false;
    std::vector<HouseAdUnit> _units;
    std::vector<std::unique_ptr<AdInfo>> _infos;  // of each unit
    std::optional<Showing> _showing;
    // Display failures of shows that could not start, reported at the next Tick.
    std::vector<std::pair<std::size_t, AdErrorCode>> _displayFailures;
    std::uint64_t _revision = 0;
};

}  // namespace platform
