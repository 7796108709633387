/*
 * Builds the desktop ad objects around one shared SDK object. The overlay and the mediation
 * manager both receive that SDK when they are constructed, and the optional debugger button is
 * made between them so that the manager can be given its pointer. The struct returned holds plain
 * pointers and owns nothing.
 */
#include "boot/HouseAdsBuilder.h"

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/HouseAdsOverlay.h"
#include "platform/HouseAdsSdk.h"
#include "services/AdMediationManager.h"

namespace boot {

namespace {

// Below the overlay, so a full-screen ad or the open debugger covers the control.
constexpr int kDebuggerControlOrder = platform::HouseAdsOverlay::kSortingOrder - 1;

// Builds a canvas, a translucent button on it and a label inside the button. Only the root is
// marked to survive scene loads; the other two are its children and go with it.
engine::Button& MakeDebuggerControl(engine::Runtime& runtime) {
    engine::GameObject& root = runtime.CreateObject("Ad debugger control");
    root.AddComponent<engine::Canvas>().sortingOrder = kDebuggerControlOrder;
    runtime.DontDestroyOnLoad(root);

    engine::GameObject& control = runtime.CreateObject("Ads", &root.GetTransform());
    auto& rect = control.AddComponent<engine::RectTransform>();
    // Under the top line, where the HUD leaves the right edge free.
    rect.SetAnchors({0.86f, 0.90f}, {0.99f, 0.935f});
    // With no extra size the anchors alone set the button: 13% of the canvas width by 3.5% of its
    // height.
    rect.SetSizeDelta({0, 0});
    control.AddComponent<engine::Image>().color = {0.9f, 0.9f, 0.9f, 0.35f};
    auto& button = control.AddComponent<engine::Button>();

    engine::GameObject& labelObject = runtime.CreateObject("Label", &control.GetTransform());
    auto& labelRect = labelObject.AddComponent<engine::RectTransform>();
    labelRect.SetAnchors({0, 0}, {1, 1});
    labelRect.SetSizeDelta({0, 0});
    auto& label = labelObject.AddComponent<engine::Text>();
    label.SetText("Ads");
    // Integer division, set once at build time: a height of 1280 gives 21, while 480 gives 8 and
    // is raised to 9.
    label.fontSize = std::max(9, runtime.GetScreen().Height() / 60);
    label.alignment = engine::TextAnchor::MiddleCenter;
    // The label covers the whole button, so it must let pointer hits through to it.
    label.raycastTarget = false;
    return button;
}

}  // namespace

AdMediationSettings AdMediationSettings::HouseAdsPlaceholders() {
    return {platform::HouseAdsSdk::kPlaceholderSdkKey, platform::HouseAdsSdk::kPlaceholderBannerId,
            platform::HouseAdsSdk::kPlaceholderInterstitialId,
            platform::HouseAdsSdk::kPlaceholderRewardedId};
}

HouseAdsObjects BuildHouseAds(engine::Runtime& runtime, platform::HouseAdsSdk& sdk,
                              const AdMediationSettings& settings, bool debuggerControl) {
    HouseAdsObjects made;
    made.overlay = &runtime.CreateObject("House ads").AddComponent<platform::HouseAdsOverlay>(sdk);
    if (debuggerControl) {
        made.debuggerButton = &MakeDebuggerControl(runtime);
    }

    auto& manager =
        runtime.CreateObject("Ad mediation").AddComponent<services::AdMediationManager>(sdk);
    manager.sdkKey = settings.sdkKey;
    manager.Android_banner = settings.bannerId;
    manager.Android_Inter = settings.interstitialId;
    manager.Android_rewarded = settings.rewardedId;
    manager.IOS_banner = settings.bannerId;
    manager.IOS_Inter = settings.interstitialId;
    manager.IOS_rewarded = settings.rewardedId;
    // Stays null when no debugger control was asked for.
    manager.mediationDebuggerButton = made.debuggerButton;
    made.manager = &manager;
    return made;
}

}  // namespace boot
