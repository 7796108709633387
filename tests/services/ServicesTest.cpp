/*
 * Runs two service wrappers against recording platform doubles and checks what reaches the
 * platform. The doubles keep calls, reports and events in order, so a test acts on the wrapper and
 * then compares the recorded list whole. The analytics test also drives an engine runtime, since
 * its managers are components, and shares the static instance pointer that the first manager takes
 * and its destruction clears.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "platform/headless/RecordingAnalyticsSdk.h"
#include "platform/headless/RecordingGameServices.h"
#include "services/AnalyticsManager.h"
#include "services/MobileServicesController.h"

using platform::headless::RecordingAnalyticsSdk;
using platform::headless::RecordingGameServices;
using services::AnalyticsManager;
using services::MobileServicesController;

TEST(MobileServicesController, InitialisesWhenMadeAndReportsTruncatedTotals) {
    RecordingGameServices platform;
    MobileServicesController controller(platform);
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"InitializeRuntime", "InitializeGameServices"}));
    // Conversion drops the fraction toward zero, so 12345.9 becomes 12345 and -0.5 becomes 0. 1e30
    // does not fit in 64 bits and must clamp to the maximum. The last value, 2^63 - 2^39, is the
    // largest float below that limit, so it must pass through unclamped.
    for (float total : {12345.9f, 0.0f, -0.5f, 1e30f, 0x1p63f - 0x1p39f}) {
        controller.ReportScoreToLeaderBoard(total);
    }
    using Report = std::pair<std::int64_t, std::string>;
    EXPECT_EQ(platform.reports,
              (std::vector<Report>{{12345, "TotalLeaderboard"},
                                   {0, "TotalLeaderboard"},
                                   {0, "TotalLeaderboard"},
                                   {std::numeric_limits<std::int64_t>::max(), "TotalLeaderboard"},
                                   {9223371487098961920, "TotalLeaderboard"}}));
}

TEST(MobileServicesController, BeforeTheServiceIsReadyDropsScoresAndRetriesOnShow) {
    RecordingGameServices platform;
    platform.initializeCompletes = false;
    MobileServicesController controller(platform);
    controller.ReportScoreToLeaderBoard(50);
    EXPECT_TRUE(platform.reports.empty());
    // Cleared so that the next comparison holds just what the show call does, without the calls
    // from construction.
    platform.calls.clear();
    controller.ShowLeaderBoard();
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"InitializeGameServices", "ShowLeaderboardScreen"}));
    platform.CompleteInitialization();
    platform.calls.clear();
    controller.ShowLeaderBoard();
    controller.ReportScoreToLeaderBoard(421.3f);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"ShowLeaderboardScreen", "ReportScore"}));
    EXPECT_EQ(platform.reports.back().first, 421);
}

TEST(AnalyticsManager, ASecondManagerWarnsStaysUnregisteredAndStillSendsTheLaunch) {
    engine::LogCapture log;
    RecordingAnalyticsSdk sdk;
    engine::Runtime runtime;
    engine::GameObject& a = runtime.CreateObject("analytics");
    AnalyticsManager& first = a.AddComponent<AnalyticsManager>(sdk);
    engine::GameObject& b = runtime.CreateObject("analytics (copy)");
    b.AddComponent<AnalyticsManager>(sdk);
    runtime.Tick(0.016f);
    EXPECT_EQ(AnalyticsManager::instance, &first);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
    using E = RecordingAnalyticsSdk::Event;
    const E launch{"progression", platform::ProgressionStatus::Start, "Game Launched", {}};
    const E init{"initialize", {}, {}, {}};
    // Both managers send the pair, although the second is not the registered instance. These four
    // events fill indexes 0 to 3, so the reports below land at 4 and 5.
    EXPECT_EQ(sdk.events, (std::vector<E>{init, launch, init, launch}));

    AnalyticsManager::instance->ReportEventComplete("level");
    AnalyticsManager::instance->ReportEventFail("level");
    EXPECT_EQ(sdk.events.at(4),
              (E{"progression", platform::ProgressionStatus::Complete, "level", {}}));
    EXPECT_EQ(sdk.events.at(5), (E{"progression", platform::ProgressionStatus::Fail, "level", {}}));
    AnalyticsManager::instance->TrackIAP("USD", 99, "gems", "pack1", "shop", "r", "s");
    // The amount is recorded as text, so 99 is compared as "99".
    EXPECT_EQ(sdk.events.back().purchase,
              (std::vector<std::string>{"USD", "99", "gems", "pack1", "shop", "r", "s"}));
    // The pointer is read after another tick, which lets the runtime process the destruction
    // first.
    runtime.Destroy(a);
    runtime.Tick(0.016f);
    EXPECT_EQ(AnalyticsManager::instance, nullptr);
}
