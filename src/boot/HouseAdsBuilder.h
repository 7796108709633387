#pragma once

#include <string>

namespace engine {
class Button;
class Runtime;
}  // namespace engine

namespace platform {
class HouseAdsOverlay;
class HouseAdsSdk;
}  // namespace platform

namespace services {
class AdMediationManager;
}  // namespace services

namespace boot {

// The ad settings a scene authors for its ad mediation manager. One set of ids serves both
// platforms' fields: the desktop has no store to tell them apart.
struct AdMediationSettings {
    std::string sdkKey;
    std::string bannerId;
    std::string interstitialId;
    std::string rewardedId;

    // Values the desktop's house ads accept; nothing in them is secret.
    [[nodiscard]] static AdMediationSettings HouseAdsPlaceholders();
};

struct HouseAdsObjects {
    services::AdMediationManager* manager = nullptr;
    platform::HouseAdsOverlay* overlay = nullptr;
    engine::Button* debuggerButton = nullptr;
};

// The desktop's ad stack, made in the active scene and kept across scene loads: the overlay
// that drives and shows `sdk`, the ad manager with `settings`, and, for developers only, a small
// "Ads" control near the top right corner that opens the mediation debugger. `sdk` must outlive
// the runtime's objects.
HouseAdsObjects BuildHouseAds(engine::Runtime& runtime, platform::HouseAdsSdk& sdk,
                              const AdMediationSettings& settings, bool debuggerControl = false);

}  // namespace boot
