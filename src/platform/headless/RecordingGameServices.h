/*
 * Stands in for a game platform by keeping its state in public flags and its history in two lists:
 * the name of each interface call that changes or shows something, and the arguments of each
 * reported score. State queries leave no trace in the lists.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/GameServices.h"

namespace platform::headless {

// Keeps every call. Initialisation finishes at once unless initializeCompletes is false; then
// it waits for CompleteInitialization(), as a slow platform service would.
class RecordingGameServices final : public GameServices {
public:
    [[nodiscard]] bool IsRuntimeInitialized() const override { return runtimeInitialized; }
    void InitializeRuntime() override {
        calls.emplace_back("InitializeRuntime");
        runtimeInitialized = true;
    }
    [[nodiscard]] bool AreGameServicesInitialized() const override { return servicesInitialized; }
    void InitializeGameServices() override {
        calls.emplace_back("InitializeGameServices");
        // Once true it stays true: a repeated call with initializeCompletes off can't undo an
        // earlier success.
        servicesInitialized = servicesInitialized || initializeCompletes;
    }
    void ShowLeaderboardScreen() override { calls.emplace_back("ShowLeaderboardScreen"); }
    void ReportScore(std::int64_t score, std::string_view leaderboard) override {
        calls.emplace_back("ReportScore");
        // Added in step with the call's name, so the nth "ReportScore" in calls belongs to
        // reports[n - 1].
        reports.emplace_back(score, std::string(leaderboard));
    }

    void CompleteInitialization() { servicesInitialized = true; }

    bool initializeCompletes = true;
    bool runtimeInitialized = false;
    bool servicesInitialized = false;
    std::vector<std::string> calls;
    std::vector<std::pair<std::int64_t, std::string>> reports;
};

}  // namespace platform::headless
