/*
 * Plays whole rounds of the game through the screen coordinator and checks which panels show at
 * each turn. A scene fixture loads the game, a bot plays perfectly or misses on purpose, and the
 * tests run frames until the coordinator reaches a given screen. The paths covered are the
 * tutorial, a start from the menu with its countdown, a loss, a win after a loop, both kinds of
 * continue and giving up from the pause. Menu starts need a saved player record before the game
 * loads; otherwise the tutorial takes over.
 */
#include "ui/screens/UIManager.h"

#include <gtest/gtest.h>

#include "boot/GameSceneFixture.h"
#include "data/LasSongPlayedData.h"
#include "data/SongData.h"
#include "data/UserData.h"
#include "data/UserDataController.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HP.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/notes/PlayableSong.h"
#include "ui/menu/MainMenuUIController.h"
#include "ui/menu/SongChoser.h"
#include "ui/menu/SongUI.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/GemsUI.h"
#include "ui/screens/HitAreaUI.h"
#include "ui/screens/InitialCountDown.h"
#include "ui/screens/ProgressBar.h"
#include "ui/screens/ResulstUIController.h"
#include "ui/screens/ScoreUI.h"
#include "ui/screens/TutorialUI.h"
#include "ui/screens/WinUI.h"

namespace {

using Screens = ui::UIManager::Screens;
using boottest::GameScene;
using Mode = boot::LevelBot::Mode;

// A missing panel counts as hidden. The whole chain of parents must be active too, so a panel
// switched on inside a hidden one isn't shown.
bool Shown(const engine::Component* panel) {
    return panel != nullptr && panel->GetGameObject().ActiveInHierarchy();
}

// A player past the tutorial, with the default record of the scene's songs.
class UIManagerTest : public ::testing::Test {
protected:
    void StartPastTheTutorial() {
        data::UserData past({}, 1, 10000, data::LasSongPlayedData("", -1.0f));
        // Saved before the load, because the load decides between tutorial and menu from what it
        // finds.
        ASSERT_TRUE(game.saves->SaveData(past).Ok());
        game.Load();
    }
    // These three look their object up on each call, so a test that starts a second level doesn't
    // keep hold of something from the first.
    ui::UIManager& C() { return game.Coordinator(); }
    gameplay::GameManager& Manager() { return *game.parts->world.gameManager; }
    gameplay::GameplayControllers& Controllers() { return *Manager().GetGameplayControllers(); }
    // Presses the menu's start for the scene's second song, at the difficulty of id 1.
    void StartSecondSong() {
        ui::SongUI* entry = nullptr;
        // The entry is found by the song's address, because the start event also needs the score
        // record that the menu keeps with that entry.
        for (ui::SongUI* e : C()._mainMenuUI->_songChooser->GetSongsUI()) {
            if (e->GetSong() == game.catalogue.songs[1].get()) {
                entry = e;
            }
        }
        // A failure here leaves this helper but not the test that called it, which goes on with no
        // level started.
        ASSERT_NE(entry, nullptr);
        // Raised directly in place of a tap, with the same three things the coordinator gets from
        // the menu: difficulty, song and record.
        C()._mainMenuUI->OnStartLevelButtonPressed.Raise(game.catalogue.difficulties[1].get(),
                                                         entry->GetSong(), entry->GetSongData());
    }
    // Plays until the song has looped once, then misses; the results show.
    void WinThenLose() {
        game.Play(Mode::Perfect);
        // At most 30 seconds of game time, so a song that never loops fails the check below
        // instead of hanging the test.
        const double end = game.Now() + 30.0;
        while (Controllers()._playableSong->_loopCount == 0 && game.Now() < end) {
            game.Frame();
        }
        // From here the bot hits nothing, so health runs out. With a loop already counted, the
        // results will lead on to the win screen.
        game.Play(Mode::None);
        ASSERT_TRUE(game.RunUntil(Screens::Results));
    }

    GameScene game;
};

TEST_F(UIManagerTest, TheFirstStartPlaysTheTutorialAtOnceAndItsNoteCountsTheStart) {
    game.Load();
    // No tick or press comes between the load and this check: the level is already up.
    EXPECT_EQ(C().Shown(), Screens::Gameplay);
    EXPECT_TRUE(Shown(C()._gameplayUI));
    EXPECT_TRUE(Shown(game.parts->screen.tutorialUI));
    EXPECT_FALSE(Shown(C()._initialCountDown));
    EXPECT_FALSE(Shown(C()._mainMenuUI));
    EXPECT_EQ(C().LevelSong(), game.catalogue.tutorialSong.get());
    // The hidden start count runs out and starts nothing: the song waits for the note.
    game.Run(5.0);
    EXPECT_FALSE(Controllers()._playableSong->IsPlaying());
    // The play isn't counted yet, since the song hasn't started.
    EXPECT_EQ(C().UserDataControllerOrNull()->GetUserData()->_timesPlayed, 0);
    // The bot hits the waiting note, and that hit is what starts the song, hides the tutorial and
    // raises the play count to 1.
    game.Play(Mode::Perfect);
    const double end = game.Now() + 10.0;
    while (!Controllers()._playableSong->IsPlaying() && game.Now() < end) {
        game.Frame();
    }
    EXPECT_TRUE(Controllers()._playableSong->IsPlaying());
    EXPECT_FALSE(Shown(game.parts->screen.tutorialUI));
    EXPECT_EQ(C().UserDataControllerOrNull()->GetUserData()->_timesPlayed, 1);
}

TEST_F(UIManagerTest, AStartFromTheMenuCountsDownOverTheGameplayScreenThenPlays) {
    StartPastTheTutorial();
    ASSERT_EQ(C().Shown(), Screens::MainMenu);
    EXPECT_TRUE(Shown(C()._mainMenuUI));
    EXPECT_TRUE(Shown(C()._gemsUI));
    EXPECT_FALSE(Shown(C()._gameplayUI));
    StartSecondSong();
    EXPECT_EQ(C().Shown(), Screens::InitialCountDown);
    EXPECT_TRUE(Shown(C()._initialCountDown));
    // The gameplay screen is already up beneath the count, so the two are shown together.
    EXPECT_TRUE(Shown(C()._gameplayUI));
    EXPECT_FALSE(Shown(C()._mainMenuUI));
    game.Run(1.0);
    // One second in, the count is still going and the song must stay silent.
    EXPECT_FALSE(Controllers()._playableSong->IsPlaying());
    ASSERT_TRUE(game.RunUntil(Screens::Gameplay, 10.0));
    EXPECT_TRUE(Controllers()._playableSong->IsPlaying());
    EXPECT_FALSE(Shown(C()._initialCountDown));
}

TEST_F(UIManagerTest, ALossOnTheFirstPassRunsOutIntoTheMenuAndHandsOverTheRecords) {
    StartPastTheTutorial();
    StartSecondSong();
    game.Play(Mode::Perfect);
    game.RunUntil(Screens::Gameplay, 10.0);
    // Three seconds of good play put a score on the board, which the record check at the end
    // relies on.
    game.Run(3.0);
    game.Play(Mode::None);
    ASSERT_TRUE(game.RunUntil(Screens::Results));
    EXPECT_FALSE(Shown(C()._gemsUI));  // the results are shown alone
    // The score display and the progress bar are on the results panel now.
    EXPECT_TRUE(Shown(C()._gameplayUI->_scoreUI));
    EXPECT_TRUE(Shown(C()._gameplayUI->_progressBar));
    // Counted before the results run out, so the growth checked below belongs to the way back to
    // the menu.
    const std::size_t reportsBefore = game.services.reports.size();
    // Nothing is pressed: the results' own countdown ends and leads to the menu, as the song
    // hasn't looped.
    ASSERT_TRUE(game.RunUntil(Screens::MainMenu));
    EXPECT_FALSE(Manager().HasLevel());
    EXPECT_EQ(C().LevelSong(), nullptr);
    EXPECT_GT(game.services.reports.size(), reportsBefore);
    const auto saved = C().UserDataControllerOrNull()->GetUserData()->GetSongDataOf("Second Song");
    ASSERT_NE(saved, nullptr);
    // Slot 1 belongs to the difficulty the song was started with.
    EXPECT_GT((*saved->_highscores)[1], 0.0f);
}

TEST_F(UIManagerTest, ALossAfterALoopIsAWinOverTheMenuWithTheProgressBarButNoScore) {
    StartPastTheTutorial();
    StartSecondSong();
    WinThenLose();
    ASSERT_TRUE(game.RunUntil(Screens::Win));
    EXPECT_TRUE(Shown(C()._winUI));
    // The menu is already active beneath the win screen, with the gems beside it, so leaving has
    // little left to open.
    EXPECT_TRUE(Shown(C()._mainMenuUI));
    EXPECT_TRUE(Shown(C()._gemsUI));
    EXPECT_TRUE(Shown(C()._gameplayUI->_progressBar));
    EXPECT_FALSE(Shown(C()._gameplayUI->_scoreUI));
    C()._winUI->BackToMainMenu();
    // Checked without a tick: the change of screen and the end of the level happen inside the
    // call.
    EXPECT_EQ(C().Shown(), Screens::MainMenu);
    EXPECT_FALSE(Manager().HasLevel());
}

// The win screen shows over the menu; a song started from the menu there leaves the won level
// first instead of setting a second one up over it.
TEST_F(UIManagerTest, AStartFromTheMenuUnderTheWinScreenLeavesTheWonLevelFirst) {
    StartPastTheTutorial();
    StartSecondSong();
    WinThenLose();
    ASSERT_TRUE(game.RunUntil(Screens::Win));
    const std::size_t reports = game.services.reports.size();
    // Possible because the menu is live under the win screen. The old level has to be closed and
    // its records handed over before the new one is set up.
    StartSecondSong();
    EXPECT_EQ(C().Shown(), Screens::InitialCountDown);
    EXPECT_GT(game.services.reports.size(), reports);  // the records went over first
    EXPECT_TRUE(Manager().HasLevel());
    ASSERT_TRUE(game.RunUntil(Screens::Gameplay, 10.0));
    EXPECT_TRUE(Controllers()._playableSong->IsPlaying());
    // A fresh count shows that this is a new level and not the won one carried on.
    EXPECT_EQ(Controllers()._playableSong->_loopCount, 0);
}

TEST_F(UIManagerTest, AContinueCountsDownThenResumesWithFullHealth) {
    StartPastTheTutorial();
    StartSecondSong();
    game.Play(Mode::Perfect);
    game.RunUntil(Screens::Gameplay, 10.0);
    game.Run(2.0);
    game.Play(Mode::None);
    ASSERT_TRUE(game.RunUntil(Screens::Results));
    // Health at zero is the starting point that makes the full value after the continue
    // meaningful.
    EXPECT_EQ(Controllers()._hpController._hp._currentHP.Value(), 0);
    // Called directly, so no ad is needed for this path.
    C()._resultsUI->ContinueLevel();
    EXPECT_EQ(C().Shown(), Screens::InitialCountDown);
    EXPECT_FALSE(Controllers()._playableSong->IsPlaying());
    // Switched back before the song resumes; a bot still missing notes would lower the health
    // again before it is read.
    game.Play(Mode::Perfect);
    ASSERT_TRUE(game.RunUntil(Screens::Gameplay, 10.0));
    EXPECT_TRUE(Controllers()._playableSong->IsPlaying());
    // Exactly 100, the full value: the continue refills health rather than handing back a part of
    // it.
    EXPECT_EQ(Controllers()._hpController._hp._currentHP.Value(), 100);
    EXPECT_TRUE(Shown(C()._gameplayUI->_scoreUI));  // taken back from the results
}

TEST_F(UIManagerTest, AContinueWithLoopRestartsTheSongFasterAndMovesTheMarkerUp) {
    StartPastTheTutorial();
    StartSecondSong();
    WinThenLose();
    ASSERT_TRUE(game.RunUntil(Screens::Win));
    // Pitch, loop count and marker height are noted while the win screen shows, to be compared
    // with the round after it.
    const float pitch = Controllers()._playableSong->_source->Pitch();
    const std::int32_t loops = Controllers()._playableSong->_loopCount;
    const float markerY = game.parts->screen.hitAreaUI->GetGameObject()
                              .GetComponent<engine::RectTransform>()
                              ->AnchorMin()
                              .y;
    // Unlike a start from the menu, this carries the same level on: the count goes up by one
    // instead of back to zero.
    C()._winUI->ContinueLevelWithLoop();
    EXPECT_EQ(C().Shown(), Screens::InitialCountDown);
    game.Play(Mode::Perfect);
    ASSERT_TRUE(game.RunUntil(Screens::Gameplay, 10.0));
    // A second of real play passes before the new values are read, so they are those of the
    // running song.
    game.Run(1.0);
    // Playback speed is read from the pitch of the audio source, so a higher pitch means a faster
    // round.
    EXPECT_GT(Controllers()._playableSong->_source->Pitch(), pitch);
    EXPECT_EQ(Controllers()._playableSong->_loopCount, loops + 1);
    EXPECT_GT(game.parts->screen.hitAreaUI->GetGameObject()
                  .GetComponent<engine::RectTransform>()
                  ->AnchorMin()
                  .y,
              markerY);
}

TEST_F(UIManagerTest, GivingUpFromThePauseFrameShowsTheResultsAsALossDoes) {
    StartPastTheTutorial();
    StartSecondSong();
    game.Play(Mode::Perfect);
    game.RunUntil(Screens::Gameplay, 10.0);
    game.Run(1.0);
    // Pausing stops the song at once, with no tick in between.
    C()._gameplayUI->PauseGame();
    EXPECT_FALSE(Controllers()._playableSong->IsPlaying());
    C()._gameplayUI->ForceLoose();
    // Giving up leads straight to the results, without waiting for the health to run out.
    EXPECT_EQ(C().Shown(), Screens::Results);
}

TEST_F(UIManagerTest, TheRecordToSaveIsNothingBeforeSetUpThenCarriesGemsAndResetsTheLastSong) {
    // A second scene that is never loaded. Its coordinator is added by hand with nothing
    // connected, and asking it for a record must give null rather than fail.
    GameScene bare;
    bare.runtime.CreateObject("UI").AddComponent<ui::UIManager>();
    EXPECT_EQ(bare.runtime.Scenes()
                  .GetActiveScene()
                  .Find("UI")
                  ->GetComponent<ui::UIManager>()
                  ->GetUserDataToSave(),
              nullptr);

    StartPastTheTutorial();
    StartSecondSong();
    game.RunUntil(Screens::Gameplay, 10.0);
    // Changed through the controller during play, so the record must take the number from there
    // and not from the one loaded at the start.
    C()._gemsUI->GetGemsController()->_numGems.Set(12345);
    const auto record = C().GetUserDataToSave();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->_numGems, 12345);
    EXPECT_EQ(record->_lastSongPlayed->_name, "");
    // The last song is reset even though a level is running; -1 is the same score the helper above
    // saves for a player with no last song.
    EXPECT_EQ(record->_lastSongPlayed->_score, -1.0f);
}

}  // namespace
