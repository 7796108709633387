#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };

// The analytics service: progression events and an app-store purchase event.
class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void Initialize() = 0;
    virtual void NewProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
    // A purchase in the Android app store, in the service's own form.
    virtual void NewBusinessEventGooglePlay(std::string_view currency, std::int32_t amount,
                                            std::string_view itemType, std::string_view itemId,
                                            std::string_view cartType, std::string_view receipt,
                                            std::string_view signature) = 0;
};

}  // namespace platform
