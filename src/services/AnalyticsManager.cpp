/*
 * Sends progression and purchase events to the analytics SDK through a scene component. Awake
 * claims the static slot, Start initialises the SDK before sending the launch event, and the
 * report methods pass their arguments straight on. Only the slot is guarded: a copy left
 * unregistered still reaches the SDK through its own calls.
 */
#include "services/AnalyticsManager.h"

#include "engine/core/Log.h"

namespace services {

AnalyticsManager* AnalyticsManager::instance = nullptr;

AnalyticsManager::AnalyticsManager(engine::GameObject& owner, platform::AnalyticsSdk& sdk)
    : Component(owner), _sdk(sdk) {}

AnalyticsManager::~AnalyticsManager() {
    // Clears the slot even when OnDestroy has not run before destruction, so instance does not
    // dangle; a repeated run finds instance different from this and changes nothing.
    OnDestroy();
}

void AnalyticsManager::Awake() {
    if (instance != nullptr) {
        engine::Log::Warning(
            "AnalyticsManager: an instance is already registered; this one stays unregistered");
        return;
    }
    instance = this;
}

void AnalyticsManager::Start() {
    _sdk.Initialize();
    _sdk.NewProgressionEvent(platform::ProgressionStatus::Start, kLaunchEvent);
}

// The slot frees up only when the registered manager goes.
void AnalyticsManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void AnalyticsManager::ReportEventComplete(std::string_view eventName) {
    _sdk.NewProgressionEvent(platform::ProgressionStatus::Complete, eventName);
}

void AnalyticsManager::ReportEventFail(std::string_view eventName) {
    _sdk.NewProgressionEvent(platform::ProgressionStatus::Fail, eventName);
}

void AnalyticsManager::TrackIAP(std::string_view currency, std::int32_t amount,
                                std::string_view itemType, std::string_view itemId,
                                std::string_view cartType, std::string_view receipt,
                                std::string_view signature) {
    _sdk.NewBusinessEventGooglePlay(currency, amount, itemType, itemId, cartType, receipt,
                                    signature);
}

}  // namespace services
