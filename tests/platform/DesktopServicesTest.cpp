#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "data/DataTestSupport.h"
#include "platform/JsonLinesAnalytics.h"
#include "platform/LocalGameServices.h"
#include "platform/PosixFileSystem.h"

TEST(JsonLinesAnalytics, AppendsOneJsonObjectPerEvent) {
    datatest::TempDir dir;
    platform::JsonLinesAnalytics analytics(dir.Path() + "/new");
    analytics.Initialize();
    analytics.NewProgressionEvent(platform::ProgressionStatus::Start, "Game Launched");
    analytics.NewBusinessEventGooglePlay("EUR", 3, "gems", "g1", "shop", "rec", "sig");
    std::ifstream in(analytics.Path());
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["status"], "start");
    EXPECT_EQ(lines[1]["name"], "Game Launched");
    EXPECT_EQ(lines[2]["amount"], 3);
}

TEST(LocalGameServices, KeepsTheBestScoreAcrossRuns) {
    datatest::TempDir dir;
    platform::PosixFileSystem files;
    {
        platform::LocalGameServices services(dir.Path(), files);
        services.InitializeGameServices();
        services.ReportScore(300, "TotalLeaderboard");
        services.ReportScore(120, "TotalLeaderboard");
        int shown = 0;
        auto c = services.OnShowLeaderboard.Connect([&] { ++shown; });
        services.ShowLeaderboardScreen();
        EXPECT_EQ(shown, 1);
    }
    platform::LocalGameServices again(dir.Path(), files);
    again.InitializeGameServices();
    EXPECT_EQ(again.Best().at("TotalLeaderboard"), 300);
    datatest::WriteFile(dir.File("leaderboard.json"), {'{', 'x'});
    platform::LocalGameServices broken(dir.Path(), files);
    broken.InitializeGameServices();
    EXPECT_TRUE(broken.Best().empty());
}
