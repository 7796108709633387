#pragma once

#include <string>

#include "platform/AnalyticsSdk.h"

namespace platform {

// The desktop's analytics service: one JSON object per event, appended to a file
// (<data dir>/analytics.jsonl). Events that cannot be written are dropped, as an offline
// analytics client would.
class JsonLinesAnalytics final : public AnalyticsSdk {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit JsonLinesAnalytics(std::string dataDirectory);

    [[nodiscard]] const std::string& Path() const { return _path; }

    void Initialize() override;
    void NewProgressionEvent(ProgressionStatus status, std::string_view name) override;
    void NewBusinessEventGooglePlay(std::string_view currency, std::int32_t amount,
                                    std::string_view itemType, std::string_view itemId,
                                    std::string_view cartType, std::string_view receipt,
                                    std::string_view signature) override;

private:
    void Append(const std::string& line);

    std::string _directory;
    std::string _path;
};

}  // namespace platform
