/*
 * Drives the leaderboard screen from a JSON file of totals to the rows a player sees. The local
 * services work on a file in a temporary folder, the controller asks them to show the board, and
 * the overlay built on those services fills its rows, which the tests read back as text. Opening
 * and closing go through queued touches where the input path matters, and through direct
 * controller calls elsewhere. The file is written before the screen is shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/prefabs/LeaderboardScreenPrefab.h"
#include "data/DataTestSupport.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/LeaderboardOverlay.h"
#include "platform/LocalGameServices.h"
#include "platform/PosixFileSystem.h"
#include "services/MobileServicesController.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Uses the service's own file name, so a service opened on the same folder finds the text as its
// stored totals.
void Write(const datatest::TempDir& dir, const std::string& json) {
    datatest::WriteFile(dir.File(platform::LocalGameServices::kFileName),
                        std::vector<std::uint8_t>(json.begin(), json.end()));
}

// What the screen shows, line by line: "rank|player|score|marked".
std::vector<std::string> Lines(const platform::LeaderboardOverlay& overlay,
                               const boot::prefabs::Theme& theme) {
    std::vector<std::string> lines;
    for (const auto& row : overlay._rows) {
        // Unused rows stay in the overlay but inactive, so they are skipped instead of read as
        // blank lines.
        if (!row.root->ActiveInHierarchy()) {
            continue;
        }
        // The player's own row is known only by its background colour, so the theme passed here
        // must be the one the overlay was built with.
        const bool marked = row.background->color == theme.leafLight;
        lines.push_back(row.rank->GetText() + "|" + row.player->GetText() + "|" +
                        row.score->GetText() + (marked ? "|you" : ""));
    }
    return lines;
}

// The menu's leaderboard control on a screen below, the services and the screen over it.
class LeaderboardScreen : public ::testing::Test {
protected:
    void Open(const std::string& player = "dana") {
        services = std::make_unique<platform::LocalGameServices>(dir.Path(), files, player);
        controller = std::make_unique<services::MobileServicesController>(*services);
        runtime.GetScreen().SetSize(540, 960);
        engine::GameObject& menu = runtime.CreateObject("Menu");
        menu.AddComponent<engine::Canvas>();
        // Anchors from 0 to 1 stretch the button over the whole canvas, so it lies beneath the
        // overlay's close control as well.
        menuButton = &engine::layout::ButtonWithLabel(menu, "_leaderboardButton", {0, 0}, {1, 1},
                                                      "Leaderboard", 20, theme.panel, theme.ink);
        menuButton->AddListener([this] {
            ++menuClicks;
            controller->ShowLeaderBoard();
        });
        overlay = &boot::prefabs::BuildLeaderboardScreen(runtime, *services, theme);
        runtime.Tick(kFrame);
    }
    // Press and release go into separate frames, with the release dated one frame after the press,
    // so the button sees a whole tap.
    void Tap(engine::Vector2 at) {
        const double now = runtime.GetTime().TimeSinceStartPrecise();
        runtime.GetInput().QueueTouch({0, at, engine::TouchPhase::Began, now});
        runtime.Tick(kFrame);
        runtime.GetInput().QueueTouch({0, at, engine::TouchPhase::Ended, now + kFrame});
        runtime.Tick(kFrame);
    }
    engine::Vector2 CloseCentre() const {
        return overlay->_close->GetRectTransform().ScreenRect().Center();
    }

    datatest::TempDir dir;
    platform::PosixFileSystem files;
    boot::prefabs::Theme theme;
    engine::Runtime runtime;
    std::unique_ptr<platform::LocalGameServices> services;
    std::unique_ptr<services::MobileServicesController> controller;
    // This and overlay are null until Open runs. They point at components held by the runtime's
    // objects and do not own them.
    engine::Button* menuButton = nullptr;
    int menuClicks = 0;
    platform::LeaderboardOverlay* overlay = nullptr;
};

TEST_F(LeaderboardScreen, TheMenuControlOpensTheBestTotalsWithThisPlayersLineMarkedUntilClosed) {
    // dana stands before bo in the file with the same 3100, yet bo is listed first. Tied players
    // still get separate ranks, 2 and 3.
    Write(dir, R"({"TotalLeaderboard": {"ana": 5200, "dana": 3100, "bo": 3100, "cy": 900}})");
    Open();
    EXPECT_FALSE(overlay->IsShown());

    Tap(menuButton->GetRectTransform().ScreenRect().Center());
    ASSERT_EQ(menuClicks, 1);
    ASSERT_TRUE(overlay->IsShown());
    EXPECT_EQ(
        Lines(*overlay, theme),
        (std::vector<std::string>{"1|ana|5200", "2|bo|3100", "3|dana (you)|3100|you", "4|cy|900"}));
    EXPECT_FALSE(overlay->_empty->GetGameObject().ActiveInHierarchy());

    // The close control sits over the menu's control: only the screen takes the tap.
    ASSERT_TRUE(menuButton->GetRectTransform().ScreenRect().Contains(CloseCentre()));
    Tap(CloseCentre());
    EXPECT_FALSE(overlay->IsShown());
    // Still 1, so the tap on the close control did not reach the button beneath it.
    EXPECT_EQ(menuClicks, 1);

    // A better total shows when it opens again.
    controller->ReportScoreToLeaderBoard(6000.7f);
    controller->ShowLeaderBoard();
    // 6000.7 appears as 6000, cut and not rounded, and passes ana's 5200.
    EXPECT_EQ(Lines(*overlay, theme).front(), "1|dana (you)|6000|you");
}

TEST_F(LeaderboardScreen, APlayerBelowTheShownLinesGetsTheLastOneWithTheirRank) {
    std::string json = R"({"TotalLeaderboard": {"dana": 10)";
    // Adds p10 to p21 with totals 1000 to 1011, all above dana's 10, which puts dana at rank 13.
    for (int i = 0; i < 12; ++i) {
        json += ", \"p" + std::to_string(10 + i) + "\": " + std::to_string(1000 + i);
    }
    Write(dir, json + "}}");
    Open();
    controller->ShowLeaderBoard();
    const auto lines = Lines(*overlay, theme);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(platform::LeaderboardOverlay::kRows));
    EXPECT_EQ(lines.front(), "1|p21|1011");
    // The last line skips ahead to the player's true rank and does not continue the numbering
    // above it.
    EXPECT_EQ(lines.back(), "13|dana (you)|10|you");
}

TEST_F(LeaderboardScreen, NobodysTotalYetOrADamagedFileShowsTheEmptyLine) {
    for (const char* file : {"", "{\"TotalLeaderboard\": \"lots\"}", "{x"}) {
        SCOPED_TRACE(file);
        // An empty entry writes no file. It has to come first, because the cases share one folder
        // and a file written earlier would still be there.
        if (*file != '\0') {
            Write(dir, file);
        }
        // Each case gets its own runtime and services, so nothing loaded for the previous file
        // carries over. No frame is ticked, so showing the board must fill it at once.
        engine::Runtime fresh;
        platform::LocalGameServices local(dir.Path(), files);
        services::MobileServicesController mobile(local);
        auto& screen = boot::prefabs::BuildLeaderboardScreen(fresh, local, theme);
        mobile.ShowLeaderBoard();
        EXPECT_TRUE(screen.IsShown());
        EXPECT_TRUE(Lines(screen, theme).empty());
        EXPECT_TRUE(screen._empty->GetGameObject().ActiveInHierarchy());
    }
}

}  // namespace
