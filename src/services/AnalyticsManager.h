#pragma once

#include <cstdint>
#include <string_view>

#include "engine/scene/Component.h"
#include "platform/AnalyticsSdk.h"

namespace services {

// The scene's analytics singleton: registers itself in `instance` unless a live manager is
// there already (then it warns and stays unregistered), and at Start initialises the SDK and
// sends the progression start "Game Launched". Every manager that starts sends it once.
class AnalyticsManager : public engine::Component {
public:
    static constexpr const char* kLaunchEvent = "Game Launched";

    AnalyticsManager(engine::GameObject& owner, platform::AnalyticsSdk& sdk);
    ~AnalyticsManager() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ReportEventComplete(std::string_view eventName);
    void ReportEventFail(std::string_view eventName);
    void TrackIAP(std::string_view currency, std::int32_t amount, std::string_view itemType,
                  std::string_view itemId, std::string_view cartType, std::string_view receipt,
                  std::string_view signature);

    static AnalyticsManager* instance;

private:
    platform::AnalyticsSdk& _sdk;
};

}  // namespace services
