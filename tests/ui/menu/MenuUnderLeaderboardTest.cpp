/*
 * Checks that the keyboard doesn't act on the menu while the leaderboard screen covers it. The
 * fixture builds the menu first and the leaderboard on the same runtime after it, so both get the
 * same key events. The test presses Enter with the screen open, closes it with Escape and presses
 * Enter again, counting level starts.
 */
#include <gtest/gtest.h>

#include "boot/prefabs/LeaderboardScreenPrefab.h"
#include "data/DataTestSupport.h"
#include "engine/input/Input.h"
#include "platform/LeaderboardOverlay.h"
#include "platform/LocalGameServices.h"
#include "platform/PosixFileSystem.h"
#include "ui/menu/MenuTestScene.h"

namespace {

// The menu with the leaderboard screen over it, as the desktop builds them.
struct MenuUnderLeaderboard : menutest::MenuScene {
    MenuUnderLeaderboard()
        : MenuScene({{"Sunny Rows"}, {"Rain Dance"}}),
          services(data.Path(), files),
          overlay(boot::prefabs::BuildLeaderboardScreen(runtime, services)) {
        runtime.Tick(kFrameSeconds);
    }
    void Key(engine::Key key) {
        const double now = runtime.GetTime().TimeSinceStartPrecise();
        runtime.GetInput().QueueKey(key, true, now);
        runtime.Tick(kFrameSeconds);
        runtime.GetInput().QueueKey(key, false, now + kFrameSeconds);
        runtime.Tick(kFrameSeconds);
    }
    // The order of these members matters: services is built from data and files, and overlay from
    // services, so each must be declared after what it uses.
    datatest::TempDir data;
    platform::PosixFileSystem files;
    platform::LocalGameServices services;
    platform::LeaderboardOverlay& overlay;
};

TEST(MenuUnderLeaderboard, KeysReachTheListOnlyOnceTheScreenOverItIsClosed) {
    MenuUnderLeaderboard scene;
    int starts = 0;
    auto started = scene.menu.controller->OnStartLevelButtonPressed.Connect(
        [&](const gameplay::Difficult*, const gameplay::Song*, data::SongData*) { ++starts; });

    scene.services.ShowLeaderboardScreen();
    ASSERT_TRUE(scene.overlay.IsShown());
    scene.Key(engine::Key::Return);
    EXPECT_EQ(starts, 0) << "a level started behind the leaderboard";

    scene.Key(engine::Key::Escape);
    EXPECT_FALSE(scene.overlay.IsShown());
    scene.Key(engine::Key::Return);
    // The second Enter shows that the first was held back by the screen, not by a menu unable to
    // start a level.
    EXPECT_EQ(starts, 1);
}

}  // namespace
