/*
 * Exercises two services that keep their data in local files: an analytics log with one JSON
 * object per line, and a leaderboard stored in leaderboard.json. Tests work in a temporary folder
 * and initialise a service before using it. What was stored is checked by reading the file or by
 * starting another service on the same folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "data/DataTestSupport.h"
#include "platform/JsonLinesAnalytics.h"
#include "platform/LocalGameServices.h"
#include "platform/PosixFileSystem.h"

TEST(JsonLinesAnalytics, AppendsOneJsonObjectPerEvent) {
    datatest::TempDir dir;
    // Points at a subfolder that nothing here creates, so the service has to make it before
    // writing.
    platform::JsonLinesAnalytics analytics(dir.Path() + "/new");
    analytics.Initialize();
    analytics.NewProgressionEvent(platform::ProgressionStatus::Start, "Game Launched");
    analytics.NewBusinessEventGooglePlay("EUR", 3, "gems", "g1", "shop", "rec", "sig");
    // The service is still alive while its file is read, so events must have reached the file
    // without waiting for its destructor.
    std::ifstream in(analytics.Path());
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    // Two events were sent, yet three lines are expected: the first comes from Initialize, so the
    // events sit at indexes 1 and 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["status"], "start");
    EXPECT_EQ(lines[1]["name"], "Game Launched");
    EXPECT_EQ(lines[2]["amount"], 3);
}

TEST(LocalGameServices, KeepsTheBestScoreAcrossRuns) {
    datatest::TempDir dir;
    platform::PosixFileSystem files;
    {
        // This service is gone before the next one is built, so the best score can only come back
        // from the file.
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
    // Text that cannot be parsed must give an empty table and not stop the service from starting.
    datatest::WriteFile(dir.File("leaderboard.json"), {'{', 'x'});
    platform::LocalGameServices broken(dir.Path(), files);
    broken.InitializeGameServices();
    EXPECT_TRUE(broken.Best().empty());
}

TEST(LocalGameServices, KeepsOtherPlayersBestsAndReadsABareNumberAsThisPlayers) {
    datatest::TempDir dir;
    platform::PosixFileSystem files;
    const std::string old = R"({"TotalLeaderboard": 300})";
    datatest::WriteFile(dir.File("leaderboard.json"),
                        std::vector<std::uint8_t>(old.begin(), old.end()));
    {
        platform::LocalGameServices services(dir.Path(), files, "dana");
        services.InitializeGameServices();
        EXPECT_EQ(services.Best().at("TotalLeaderboard"), 300);
    }
    const std::string shared = R"({"TotalLeaderboard": {"ana": 700, "dana": 300}})";
    datatest::WriteFile(dir.File("leaderboard.json"),
                        std::vector<std::uint8_t>(shared.begin(), shared.end()));
    {
        platform::LocalGameServices services(dir.Path(), files, "dana");
        services.InitializeGameServices();
        services.ReportScore(250, "TotalLeaderboard");  // not a best: nothing changes
        services.ReportScore(900, "TotalLeaderboard");
        // Entries come highest score first: the new 900 puts dana ahead of ana's 700.
        const auto entries = services.Entries("TotalLeaderboard");
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].player, "dana");
        EXPECT_TRUE(entries[0].you);
        EXPECT_EQ(entries[1].player, "ana");
        EXPECT_EQ(entries[1].score, 700);
    }
    std::ifstream in(dir.File("leaderboard.json"));
    const auto json = nlohmann::json::parse(in);
    // Saving dana's new best rewrites her entry and must carry ana's score along.
    EXPECT_EQ(json["TotalLeaderboard"]["ana"], 700);
    EXPECT_EQ(json["TotalLeaderboard"]["dana"], 900);
}
