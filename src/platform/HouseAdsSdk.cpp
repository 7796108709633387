/*
 * Simulates an ad network in memory. Requests change a unit's state or queue a failure, and Tick
 * later turns elapsed time into results: it finishes initialisation, reports queued show failures,
 * moves loads to Ready or Failed and then advances the ad on screen. A unit and its AdInfo share
 * one index in _units and _infos, and neither list shrinks, so an index stays valid. A key must be
 * set before InitializeSdk, and loads asked for earlier wait in Loading until initialisation is
 * done.
 */
#include "platform/HouseAdsSdk.h"

#include <cmath>

#include "engine/core/Log.h"

namespace platform {

namespace {

constexpr const char* kNetworkName = "House";

}  // namespace

// NoFill changes the rate alone, so its loads still take the default second before they fail. With
// Flaky about half the loads fill, after 2 seconds, and about a quarter of the started shows fail.
HouseAdsSettings HouseAdsSettings::For(HouseAdsFill fill) {
    HouseAdsSettings settings;
    switch (fill) {
        case HouseAdsFill::Fill:
            break;
        case HouseAdsFill::NoFill:
            settings.fillRate = 0.0f;
            break;
        case HouseAdsFill::Flaky:
            settings.fillRate = 0.5f;
            settings.displayFailureRate = 0.25f;
            settings.loadDelaySeconds = 2.0f;
            break;
    }
    return settings;
}

HouseAdsSdk::HouseAdsSdk(const HouseAdsSettings& settings)
    : _settings(settings), _random(settings.seed) {}

// The key only has to be there; it is not kept, so it cannot leak into a log or the debugger.
void HouseAdsSdk::SetSdkKey(std::string_view sdkKey) {
    _hasKey = !sdkKey.empty();
}

void HouseAdsSdk::InitializeSdk() {
    if (_initialized || _initializing) {
        return;
    }
    // Nothing is remembered about this refusal, so a later call can still start once a key is set.
    if (!_hasKey) {
        engine::Log::Warning("House ads: no SDK key set, so the SDK stays uninitialised");
        Touch();
        return;
    }
    _initializing = true;
    // Even a delay of 0 ends in the next Tick and not in this call, so a handler added right after
    // it still hears the event.
    _initializeSecondsLeft = _settings.initializeDelaySeconds;
    Touch();
}

void HouseAdsSdk::ShowMediationDebugger() {
    _debuggerOpen = true;
    Touch();
}

void HouseAdsSdk::CloseMediationDebugger() {
    _debuggerOpen = false;
    Touch();
}

HouseAdKind HouseAdsSdk::KindOf(FullscreenFormat format) {
    switch (format) {
        case FullscreenFormat::Interstitial:
            return HouseAdKind::Interstitial;
        case FullscreenFormat::Rewarded:
            return HouseAdKind::Rewarded;
        case FullscreenFormat::RewardedInterstitial:
            return HouseAdKind::RewardedInterstitial;
    }
    return HouseAdKind::Interstitial;
}

// Banners and MRECs have no full-screen format and would come out as Interstitial, so FinishLoad
// checks IsAdView before it calls this.
FullscreenFormat HouseAdsSdk::FormatOf(HouseAdKind kind) {
    switch (kind) {
        case HouseAdKind::Rewarded:
            return FullscreenFormat::Rewarded;
        case HouseAdKind::RewardedInterstitial:
            return FullscreenFormat::RewardedInterstitial;
        default:
            return FullscreenFormat::Interstitial;
    }
}

// Kind and id together identify a unit: the same id used for an interstitial and a rewarded ad
// gives two units.
std::optional<std::size_t> HouseAdsSdk::Find(HouseAdKind kind, std::string_view id) const {
    for (std::size_t i = 0; i < _units.size(); ++i) {
        if (_units[i].kind == kind && _units[i].adUnitId == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t HouseAdsSdk::FindOrAdd(HouseAdKind kind, std::string_view id) {
    if (auto found = Find(kind, id)) {
        return *found;
    }
    HouseAdUnit unit;
    unit.kind = kind;
    unit.adUnitId = id;
    // The info takes the id before the unit is moved from, and the two pushes together keep both
    // lists at the same length. An empty id is accepted here and fails when its load ends.
    _infos.push_back(std::make_unique<AdInfo>(AdInfo{unit.adUnitId, kNetworkName, 0.0}));
    _units.push_back(std::move(unit));
    return _units.size() - 1;
}

const AdInfo& HouseAdsSdk::InfoOf(std::size_t unit) const {
    return *_infos[unit];
}

void HouseAdsSdk::StartLoad(std::size_t unit) {
    _units[unit].state = HouseAdState::Loading;
    _units[unit].secondsLeft = _settings.loadDelaySeconds;
    Touch();
}

// A repeated call during Loading does not restart the delay either. A failed full-screen unit
// needs this call to get another try, since Tick retries ad views alone.
void HouseAdsSdk::Load(FullscreenFormat format, std::string_view adUnitId) {
    const std::size_t unit = FindOrAdd(KindOf(format), adUnitId);
    // A load asked for while the ad is loaded or on screen changes nothing.
    if (_units[unit].state == HouseAdState::Idle || _units[unit].state == HouseAdState::Failed) {
        StartLoad(unit);
    }
}

// Uses Find, so asking about an unknown id adds no unit. The answer can be true while another ad
// is on screen, when Show would still fail.
bool HouseAdsSdk::IsReady(FullscreenFormat format, std::string_view adUnitId) {
    const auto unit = Find(KindOf(format), adUnitId);
    return unit && _units[*unit].state == HouseAdState::Ready;
}

void HouseAdsSdk::Show(FullscreenFormat format, std::string_view adUnitId) {
    // Adds the unit if it is unknown, so that even a show without a load has an index and an
    // AdInfo for its failure event.
    const std::size_t unit = FindOrAdd(KindOf(format), adUnitId);
    // Tested before readiness, so showing the ad that is already on screen reports
    // FullscreenAdAlreadyShowing and not FullscreenAdNotReady. Neither failure alters the unit's
    // state.
    if (_showing) {
        _displayFailures.emplace_back(unit, AdErrorCode::FullscreenAdAlreadyShowing);
        return;
    }
    if (_units[unit].state != HouseAdState::Ready) {
        _displayFailures.emplace_back(unit, AdErrorCode::FullscreenAdNotReady);
        return;
    }
    _units[unit].state = HouseAdState::Showing;
    _showing = Showing{unit, 0.0f, false, false};
    Touch();
}

void HouseAdsSdk::CreateBanner(std::string_view adUnitId, AdViewPosition position) {
    const std::size_t unit = FindOrAdd(HouseAdKind::Banner, adUnitId);
    _units[unit].position = position;
    // Starts a load whatever the state: creating a loaded banner again takes it off screen until
    // the new load ends. Its visible flag is kept, so it then returns by itself.
    StartLoad(unit);
}

void HouseAdsSdk::SetBannerBackgroundColor(std::string_view adUnitId, engine::Color color) {
    if (auto unit = Find(HouseAdKind::Banner, adUnitId)) {
        _units[*unit].background = color;
        Touch();
    }
}

void HouseAdsSdk::ShowBanner(std::string_view adUnitId) {
    // Has no effect before CreateBanner has made the unit. It may come while the load is still
    // running, and the banner then appears once it is ready.
    if (auto unit = Find(HouseAdKind::Banner, adUnitId)) {
        _units[*unit].visible = true;
        Touch();
    }
}

void HouseAdsSdk::CreateMRec(std::string_view adUnitId, AdViewPosition position) {
    const std::size_t unit = FindOrAdd(HouseAdKind::MRec, adUnitId);
    _units[unit].position = position;
    StartLoad(unit);
}

void HouseAdsSdk::ShowMRec(std::string_view adUnitId) {
    if (auto unit = Find(HouseAdKind::MRec, adUnitId)) {
        _units[*unit].visible = true;
        Touch();
    }
}

void HouseAdsSdk::HideMRec(std::string_view adUnitId) {
    if (auto unit = Find(HouseAdKind::MRec, adUnitId)) {
        // The unit stays loaded, so a later ShowMRec can bring it back without a new load.
        _units[*unit].visible = false;
        Touch();
    }
}

AdErrorCode HouseAdsSdk::DrawLoadError() {
    if (_settings.fillRate <= 0.0f) {
        return AdErrorCode::NoFill;
    }
    // A mix of what a real network reports when it is having a bad day.
    static constexpr AdErrorCode kFlakyCodes[] = {AdErrorCode::NoFill, AdErrorCode::NetworkTimeout,
                                                  AdErrorCode::NoNetwork,
                                                  AdErrorCode::AdLoadFailed};
    // The upper bound of Range has to be exclusive: four codes take the indices 0 to 3.
    return kFlakyCodes[_random.Range(0, static_cast<std::int32_t>(std::size(kFlakyCodes)))];
}

// Callbacks may load or show again and so add units: work by index; what is raised lives apart
// from the units, so a unit added meanwhile moves nothing it refers to.
void HouseAdsSdk::FinishLoad(std::size_t unit) {
    const HouseAdKind kind = _units[unit].kind;
    const AdInfo& info = InfoOf(unit);
    AdErrorCode error = AdErrorCode::Unspecified;
    bool filled = false;
    // An empty id fails without a random draw. For the rest, a rate of 0.5 fills on a draw of 0.3
    // and fails on 0.7.
    if (info.adUnitIdentifier.empty()) {
        error = AdErrorCode::InvalidAdUnitId;
    } else if (_random.Value() < _settings.fillRate) {
        filled = true;
    } else {
        error = DrawLoadError();
    }
    Touch();
    if (filled) {
        // Set before the event is raised, so a handler that calls IsReady or Show at once finds
        // the ad ready.
        _units[unit].state = HouseAdState::Ready;
        if (IsAdView(kind)) {
            AdViewCallbacks& callbacks = kind == HouseAdKind::Banner ? Banner : MRec;
            callbacks.OnAdLoadedEvent.Raise(info.adUnitIdentifier, info);
            // An ad view reports revenue when it loads, visible or not; a full-screen ad does so
            // when it is displayed.
            callbacks.OnAdRevenuePaidEvent.Raise(info.adUnitIdentifier, info);
        } else {
            Callbacks(FormatOf(kind)).OnAdLoadedEvent.Raise(info.adUnitIdentifier, info);
        }
        return;
    }
    _units[unit].state = HouseAdState::Failed;
    _units[unit].lastError = error;
    const AdErrorInfo errorInfo{error, "house ad not filled"};
    if (IsAdView(kind)) {
        // The load timer now counts down to the retry. It is set before the event, so a handler
        // that creates the view again gets the normal load delay instead.
        _units[unit].secondsLeft = _settings.adViewRetrySeconds;
        AdViewCallbacks& callbacks = kind == HouseAdKind::Banner ? Banner : MRec;
        callbacks.OnAdLoadFailedEvent.Raise(info.adUnitIdentifier, errorInfo);
    } else {
        Callbacks(FormatOf(kind)).OnAdLoadFailedEvent.Raise(info.adUnitIdentifier, errorInfo);
    }
}

void HouseAdsSdk::Tick(float dtSeconds) {
    if (_initializing) {
        _initializeSecondsLeft -= dtSeconds;
        // Loads asked for earlier start counting in this same Tick, so with the defaults they end
        // about 0.75 + 1 = 1.75 seconds after InitializeSdk.
        if (_initializeSecondsLeft <= 0.0f) {
            _initializing = false;
            _initialized = true;
            Touch();
            OnSdkInitializedEvent.Raise(SdkConfiguration{});
        }
    }
    if (!_displayFailures.empty()) {
        // Swapped out first: a handler that shows again queues for the next tick.
        std::vector<std::pair<std::size_t, AdErrorCode>> failures;
        failures.swap(_displayFailures);
        for (const auto& [unit, code] : failures) {
            const AdInfo& info = InfoOf(unit);
            Callbacks(FormatOf(_units[unit].kind))
                .OnAdDisplayFailedEvent.Raise(info.adUnitIdentifier, AdErrorInfo{code, {}}, info);
        }
    }
    // Loads wait for initialisation, as a real SDK queues them.
    if (_initialized) {
        // Fixed before the loop, so a unit added by a callback waits for the next Tick and does
        // not lose this step's time from its delay.
        const std::size_t count = _units.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Must not be used after FinishLoad, whose callbacks may grow _units and leave the
            // reference dangling.
            HouseAdUnit& unit = _units[i];
            const bool retrying = unit.state == HouseAdState::Failed && IsAdView(unit.kind);
            if (unit.state != HouseAdState::Loading && !retrying) {
                continue;
            }
            unit.secondsLeft -= dtSeconds;
            if (unit.secondsLeft > 0.0f) {
                continue;
            }
            // A failed ad view waits out its retry time and then a full load delay: 10 + 1 = 11
            // seconds between results by default.
            if (retrying) {
                StartLoad(i);
            } else {
                FinishLoad(i);
            }
        }
    }
    // Runs after the loads, so an ad shown from a loaded handler is announced in the same Tick.
    AdvanceShowing(dtSeconds);
}

void HouseAdsSdk::AdvanceShowing(float dtSeconds) {
    if (!_showing) {
        return;
    }
    const std::size_t unit = _showing->unit;
    FullscreenAdCallbacks& callbacks = Callbacks(FormatOf(_units[unit].kind));
    // The first step reports the result of the show and adds no time; the countdown starts with
    // the next one.
    if (!_showing->announced) {
        const AdInfo& info = InfoOf(unit);
        _showing->announced = true;
        Touch();
        // A rate of 0 skips the draw, so shows then leave the random sequence of the loads alone.
        if (_settings.displayFailureRate > 0.0f && _random.Value() < _settings.displayFailureRate) {
            _units[unit].state = HouseAdState::Idle;
            // Cleared before the event, so the handler is free to load this unit again or show
            // another.
            _showing.reset();
            callbacks.OnAdDisplayFailedEvent.Raise(
                info.adUnitIdentifier, AdErrorInfo{AdErrorCode::AdDisplayFailed, {}}, info);
            return;
        }
        // A handler may call Close here, which empties _showing, so the rest of this branch does
        // not read it.
        callbacks.OnAdDisplayedEvent.Raise(info.adUnitIdentifier, info);
        callbacks.OnAdRevenuePaidEvent.Raise(info.adUnitIdentifier, info);
        return;
    }
    const int before = CountdownSecondsLeft();
    _showing->elapsedSeconds += dtSeconds;
    // Redraws are asked for when the whole second changes. Of 5 seconds, 0.9 elapsed leaves 4.1
    // and still reads 5; at 1.0 it turns to 4.
    if (CountdownSecondsLeft() != before) {
        Touch();
    }
    // Paid once per show, and lost if the ad is closed before the countdown has run out. The flag
    // is set before the event, so RewardEarned is already true in the handler.
    if (!_showing->rewardGranted && _showing->elapsedSeconds >= _settings.countdownSeconds &&
        PaysReward(_units[unit].kind)) {
        // Made only here: the ad info holds strings, and this runs every frame of the ad.
        const AdInfo& info = InfoOf(unit);
        _showing->rewardGranted = true;
        Touch();
        callbacks.OnAdReceivedRewardEvent.Raise(info.adUnitIdentifier, AdReward{"Reward", 1}, info);
    }
}

void HouseAdsSdk::Close() {
    // Ignored until the display has been announced, so a hidden event cannot come before the
    // displayed one.
    if (!_showing || !_showing->announced) {
        return;
    }
    const std::size_t unit = _showing->unit;
    const AdInfo& info = InfoOf(unit);
    _units[unit].state = HouseAdState::Idle;
    // Cleared before the event so that its handler can show the next ad at once. The closed unit
    // is Idle and needs a new load.
    _showing.reset();
    Touch();
    Callbacks(FormatOf(_units[unit].kind)).OnAdHiddenEvent.Raise(info.adUnitIdentifier, info);
}

void HouseAdsSdk::Click() {
    if (!_showing || !_showing->announced) {
        return;
    }
    const AdInfo& info = InfoOf(_showing->unit);
    Callbacks(FormatOf(_units[_showing->unit].kind))
        .OnAdClickedEvent.Raise(info.adUnitIdentifier, info);
}

void HouseAdsSdk::ClickBanner() {
    if (const HouseAdUnit* banner = VisibleBanner()) {
        // A local copy, so a handler that adds units cannot invalidate the strings it was given.
        const AdInfo info{banner->adUnitId, kNetworkName, 0.0};
        Banner.OnAdClickedEvent.Raise(info.adUnitIdentifier, info);
    }
}

const HouseAdUnit* HouseAdsSdk::ShowingUnit() const {
    // Points into _units, so it must not be kept across a call that may add a unit.
    return _showing ? &_units[_showing->unit] : nullptr;
}

int HouseAdsSdk::CountdownSecondsLeft() const {
    if (!_showing) {
        return 0;
    }
    const float left = _settings.countdownSeconds - _showing->elapsedSeconds;
    return left > 0.0f ? static_cast<int>(std::ceil(left)) : 0;
}

// If several units of the kind qualify, the one created first wins.
const HouseAdUnit* HouseAdsSdk::VisibleView(HouseAdKind kind) const {
    for (const HouseAdUnit& unit : _units) {
        if (unit.kind == kind && unit.visible && unit.state == HouseAdState::Ready) {
            return &unit;
        }
    }
    return nullptr;
}

std::string_view HouseAdsSdk::StatusText() const {
    if (_initialized) {
        return "initialised";
    }
    if (_initializing) {
        return "initialising";
    }
    // "not started" means that a key is set but initialisation is not under way.
    return _hasKey ? "not started" : "no SDK key";
}

std::string_view HouseAdsSdk::KindName(HouseAdKind kind) {
    switch (kind) {
        case HouseAdKind::Interstitial:
            return "Interstitial";
        case HouseAdKind::Rewarded:
            return "Rewarded";
        case HouseAdKind::RewardedInterstitial:
            return "Rewarded interstitial";
        case HouseAdKind::Banner:
            return "Banner";
        case HouseAdKind::MRec:
            return "MREC";
    }
    return "Interstitial";
}

std::string_view HouseAdsSdk::StateName(HouseAdState state) {
    switch (state) {
        case HouseAdState::Idle:
            return "not loaded";
        case HouseAdState::Loading:
            return "loading";
        case HouseAdState::Ready:
            return "ready";
        case HouseAdState::Showing:
            return "showing";
        case HouseAdState::Failed:
            return "failed";
    }
    return "not loaded";
}

}  // namespace platform
