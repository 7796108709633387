/*
 * Records what the game asks of an ad SDK and lets a test play the SDK's answers. Requests go into
 * calls, and those for a fullscreen format also store the ad unit and may touch a ready flag per
 * format. The Deliver methods then raise the matching event with the stored unit, so a request has
 * to come first for the callback to carry an id. Nothing checks their order: a reward can be
 * delivered with no show before it.
 */
#include "platform/headless/ScriptedAdMediationSdk.h"

#include <algorithm>

namespace platform::headless {

void ScriptedAdMediationSdk::SetSdkKey(std::string_view sdkKey) {
    calls.push_back({"SetSdkKey", {}});
    keySet = !sdkKey.empty();
}

void ScriptedAdMediationSdk::InitializeSdk() {
    calls.push_back({"InitializeSdk", {}});
}

void ScriptedAdMediationSdk::ShowMediationDebugger() {
    calls.push_back({"ShowMediationDebugger", {}});
    debuggerOpen = true;
}

// Joins the op and the format's name, so Load for the rewarded format is listed as "Load
// Rewarded". It also makes adUnitId the one later callbacks name, so even an IsReady query with
// another id changes what the next Deliver reports.
void ScriptedAdMediationSdk::Record(std::string_view op, FullscreenFormat format,
                                    std::string_view adUnitId) {
    std::string name(op);
    name += ' ';
    name += FullscreenFormatName(format);
    calls.push_back({std::move(name), std::string(adUnitId)});
    _unit[Index(format)] = adUnitId;
}

void ScriptedAdMediationSdk::Load(FullscreenFormat format, std::string_view adUnitId) {
    Record("Load", format, adUnitId);
}

bool ScriptedAdMediationSdk::IsReady(FullscreenFormat format, std::string_view adUnitId) {
    Record("IsReady", format, adUnitId);
    // Readiness is kept per format: the unit id is recorded but doesn't affect the answer.
    return _ready[Index(format)];
}

void ScriptedAdMediationSdk::Show(FullscreenFormat format, std::string_view adUnitId) {
    Record("Show", format, adUnitId);
    // The ad is used up even if the test goes on to deliver a display failure; another
    // DeliverLoaded or SetReady is needed before IsReady is true again.
    _ready[Index(format)] = false;
}

void ScriptedAdMediationSdk::CreateBanner(std::string_view adUnitId, AdViewPosition position) {
    calls.push_back({"CreateBanner", std::string(adUnitId)});
    _bannerUnit = adUnitId;
    bannerPosition = position;
}

void ScriptedAdMediationSdk::SetBannerBackgroundColor(std::string_view adUnitId,
                                                      engine::Color color) {
    calls.push_back({"SetBannerBackgroundColor", std::string(adUnitId)});
    bannerColor = color;
}

void ScriptedAdMediationSdk::ShowBanner(std::string_view adUnitId) {
    calls.push_back({"ShowBanner", std::string(adUnitId)});
    bannerShown = true;
}

// The position is dropped, and no Deliver method covers MRecs; these three methods only log their
// calls.
void ScriptedAdMediationSdk::CreateMRec(std::string_view adUnitId, AdViewPosition /*position*/) {
    calls.push_back({"CreateMRec", std::string(adUnitId)});
}

void ScriptedAdMediationSdk::ShowMRec(std::string_view adUnitId) {
    calls.push_back({"ShowMRec", std::string(adUnitId)});
}

void ScriptedAdMediationSdk::HideMRec(std::string_view adUnitId) {
    calls.push_back({"HideMRec", std::string(adUnitId)});
}

void ScriptedAdMediationSdk::CompleteInitialization() {
    OnSdkInitializedEvent.Raise(SdkConfiguration{});
}

// Callbacks get copies: a handler that loads again renames the unit while later handlers read it.
AdInfo ScriptedAdMediationSdk::InfoFor(FullscreenFormat format) const {
    return AdInfo{_unit[Index(format)], "Scripted", 0.0};
}

void ScriptedAdMediationSdk::DeliverLoaded(FullscreenFormat format) {
    const AdInfo info = InfoFor(format);
    // Set before the event is raised, so a handler that checks IsReady or shows the ad at once
    // finds it ready, and a Show made there isn't overwritten afterwards.
    _ready[Index(format)] = true;
    Callbacks(format).OnAdLoadedEvent.Raise(info.adUnitIdentifier, info);
}

void ScriptedAdMediationSdk::DeliverLoadFailed(FullscreenFormat format, AdErrorCode code) {
    const AdInfo info = InfoFor(format);
    _ready[Index(format)] = false;
    Callbacks(format).OnAdLoadFailedEvent.Raise(info.adUnitIdentifier, AdErrorInfo{code, {}});
}

void ScriptedAdMediationSdk::DeliverDisplayFailed(FullscreenFormat format, AdErrorCode code) {
    const AdInfo info = InfoFor(format);
    Callbacks(format).OnAdDisplayFailedEvent.Raise(info.adUnitIdentifier, AdErrorInfo{code, {}},
                                                   info);
}

void ScriptedAdMediationSdk::DeliverDisplayed(FullscreenFormat format) {
    const AdInfo info = InfoFor(format);
    Callbacks(format).OnAdDisplayedEvent.Raise(info.adUnitIdentifier, info);
}

void ScriptedAdMediationSdk::DeliverClicked(FullscreenFormat format) {
    const AdInfo info = InfoFor(format);
    Callbacks(format).OnAdClickedEvent.Raise(info.adUnitIdentifier, info);
}

void ScriptedAdMediationSdk::DeliverHidden(FullscreenFormat format) {
    const AdInfo info = InfoFor(format);
    Callbacks(format).OnAdHiddenEvent.Raise(info.adUnitIdentifier, info);
}

void ScriptedAdMediationSdk::DeliverReward(FullscreenFormat format) {
    const AdInfo info = InfoFor(format);
    Callbacks(format).OnAdReceivedRewardEvent.Raise(info.adUnitIdentifier, AdReward{"Reward", 1},
                                                    info);
}

void ScriptedAdMediationSdk::DeliverRevenuePaid(FullscreenFormat format) {
    const AdInfo info = InfoFor(format);
    Callbacks(format).OnAdRevenuePaidEvent.Raise(info.adUnitIdentifier, info);
}

void ScriptedAdMediationSdk::DeliverBannerLoaded() {
    const AdInfo info{_bannerUnit, "Scripted", 0.0};
    Banner.OnAdLoadedEvent.Raise(info.adUnitIdentifier, info);
}

void ScriptedAdMediationSdk::DeliverBannerLoadFailed(AdErrorCode code) {
    // Copied because a handler may call CreateBanner, which replaces _bannerUnit while the event
    // is still being raised.
    const std::string unit = _bannerUnit;
    Banner.OnAdLoadFailedEvent.Raise(unit, AdErrorInfo{code, {}});
}

// Matches the whole op: after one rewarded load, Count("Load Rewarded") is 1 and Count("Load") is
// 0.
int ScriptedAdMediationSdk::Count(std::string_view op) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [op](const Call& c) { return c.op == op; }));
}

}  // namespace platform::headless
