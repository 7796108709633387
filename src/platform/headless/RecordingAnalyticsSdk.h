/*
 * Turns each analytics call into one Event appended to a public list, in call order, so a test can
 * compare whole events with what it expects. Nothing is sent, and the list grows until its owner
 * clears it.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/AnalyticsSdk.h"

namespace platform::headless {

// Keeps every call, for tests and the simulator.
class RecordingAnalyticsSdk final : public AnalyticsSdk {
public:
    struct Event {
        std::string kind;  // "initialize", "progression" or "business"
        ProgressionStatus status = ProgressionStatus::Start;
        std::string name;
        std::vector<std::string> purchase;  // currency, amount, type, id, cart, receipt, signature

        bool operator==(const Event&) const = default;
    };

    // Empty braces value-initialise the status, so it holds the enum's zero value, not the
    // member's default; a comparison must use that same value.
    void Initialize() override { events.push_back({"initialize", {}, {}, {}}); }
    void NewProgressionEvent(ProgressionStatus status, std::string_view name) override {
        events.push_back({"progression", status, std::string(name), {}});
    }
    void NewBusinessEventGooglePlay(std::string_view currency, std::int32_t amount,
                                    std::string_view itemType, std::string_view itemId,
                                    std::string_view cartType, std::string_view receipt,
                                    std::string_view signature) override {
        // The views are copied into strings, so the event outlives the caller's buffers. The
        // amount becomes decimal text: 499 is kept as "499".
        events.push_back({"business",
                          {},
                          {},
                          {std::string(currency), std::to_string(amount), std::string(itemType),
                           std::string(itemId), std::string(cartType), std::string(receipt),
                           std::string(signature)}});
    }

    std::vector<Event> events;
};

}  // namespace platform::headless
