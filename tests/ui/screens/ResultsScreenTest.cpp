/*
 * Plays the end of a lost level on the results screen: a countdown runs while the player may go
 * back or watch an ad to continue. The fixture builds the screen over a scripted ad service, hands
 * it a song, a score and a difficulty, and writes down each way out as a word in one list. Tests
 * then move time by ticks, press buttons and deliver ad events, and compare that list, the stored
 * best score and the timer. Ad events go in through the fake service, either before the showing or
 * inside a frame.
 */
#include "ui/screens/ResulstUIController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "boot/prefabs/ResultsPrefab.h"
#include "data/SongData.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/notes/PlayableSong.h"
#include "services/AdTestScene.h"
#include "ui/screens/Timer.h"

using platform::FullscreenFormat;

namespace {

// The results screen as the game builds it, over a started ad manager, with one lost level's
// references and a listener that plays the screen coordinator: a continue hides the screen.
class ResultsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ads.runtime.GetScreen().SetSize(540, 960);
        screen = boot::prefabs::BuildResultsScreen(ads.runtime);
        song = &ads.runtime.CreateObject("PlayableSong").AddComponent<gameplay::PlayableSong>();
        // The id doubles as the index into the record's scores, so this difficulty owns the middle
        // one of the three.
        difficult._id = 1;
        difficult._name = "Normal";
        // Well above the stored 2, so a write to the record can't be missed.
        score._highScore.Set(420.0f);
        screen.controller->Initialize(songData, score, *song, difficult);
        Listen();
        ads.runtime.Tick(kFrame);  // the ad flow starts
    }

    void Listen() {
        // Builds a callback that adds one fixed word. It keeps the bare pointer, which is fine for
        // the string literals passed here.
        auto note = [this](const char* what) { return [this, what] { heard.emplace_back(what); }; };
        connections.emplace_back(screen.controller->OnBackToMainMenu.Connect(note("menu")));
        connections.emplace_back(screen.controller->OnShowWinUI.Connect(note("win")));
        connections.emplace_back(screen.controller->OnLevelContinue.Connect([this] {
            heard.emplace_back("continue");
            screen.controller->Hide();
        }));
    }

    void Frames(float seconds) {
        // A length between two frames rounds up: 0.11 s takes 7 ticks, as six of them reach just
        // 0.1 s.
        for (float t = 0.0f; t < seconds; t += kFrame) {
            ads.runtime.Tick(kFrame);
        }
    }

    [[nodiscard]] float Stored() const { return (*songData._highscores)[1]; }

    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kCountdown = boot::prefabs::kEndLevelCountdownSeconds;

    adtest::AdScene ads;
    engine::LogCapture log;
    boot::prefabs::ResultsScreen screen;
    gameplay::PlayableSong* song = nullptr;
    gameplay::ScoreController score;
    gameplay::Difficult difficult;
    data::SongData songData{
        "Tune", std::make_shared<data::Highscores>(data::Highscores{1, 2, 3}), 1.0f, true, 0, false,
        0};
    std::vector<std::string> heard;
    // Last in the class and so destroyed first: the callbacks are cut off before the list they
    // write to and the scene they listen to go away.
    std::vector<engine::ScopedConnection> connections;
};

TEST_F(ResultsScreenTest, EveryWayOutStoresTheBestScoreAndOnlyALoopedSongLeadsToTheWinScreen) {
    struct Case {
        const char* name;
        int loops;
        bool pressBack;
        const char* heard;
    };
    const Case cases[] = {
        {"first pass, countdown runs out", 0, false, "menu"},
        {"after a loop, countdown runs out", 1, false, "win"},
        {"after a loop, back pressed", 2, true, "menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        (*songData._highscores)[1] = 2.0f;
        // Set after Initialize and still obeyed, so the controller must look at the song itself
        // when the screen ends, not at a count taken earlier. The stored score is put back to 2
        // above, so each case proves its own write.
        song->_loopCount = c.loops;
        screen.controller->Show();
        Frames(kCountdown * 0.5f);
        // Halfway through, nothing is reported and nothing stored: the score is written on the way
        // out, not on showing.
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(Stored(), 2.0f);
        if (c.pressBack) {
            screen.backButton->Click();
        } else {
            // The tenth of a second past the end leaves room for the finish to arrive on a later
            // frame.
            Frames(kCountdown * 0.5f + 0.1f);
        }
        ASSERT_EQ(heard, std::vector<std::string>{c.heard});
        EXPECT_EQ(Stored(), 420.0f);
        EXPECT_EQ((*songData._highscores)[0], 1.0f);  // other difficulties untouched
        screen.controller->Hide();
        Frames(kCountdown + 0.5f);  // a hidden screen's countdown never ends
        EXPECT_EQ(heard.size(), 1u);
    }
}

TEST_F(ResultsScreenTest, TheCountdownDrainsVisiblyWithoutAllocatingAndEachShowingStartsItFull) {
    screen.controller->Show();
    const float full = screen.countdownFill->FillAmount();
    EXPECT_GT(full, 0.99f);
    // These first frames stay outside the measured block, so one-time allocations after the
    // showing aren't counted against the steady drain.
    Frames(0.1f);
    {
        const bench::AllocationScope scope;
        // The 0.1 s already played is taken off, so the fill is read at the middle of the
        // countdown.
        Frames(kCountdown * 0.5f - 0.1f);
        EXPECT_EQ(scope.Count(), 0u);
    }
    EXPECT_NEAR(screen.countdownFill->FillAmount(), 0.5f, 0.02f);
    screen.controller->Hide();
    screen.controller->Show();
    EXPECT_GT(screen.countdownFill->FillAmount(), 0.99f);
    // A countdown that carried on from the half left before the hiding would end inside this
    // stretch; a full one still has about 0.2 s to go.
    Frames(kCountdown - 0.2f);
    EXPECT_TRUE(heard.empty());
    Frames(0.4f);
    EXPECT_EQ(heard, std::vector<std::string>{"menu"});
}

TEST_F(ResultsScreenTest,
       AFilledContinueAdStopsTheCountdownAndContinuesOnceItsClosingChangesNothing) {
    // The ad has to be ready before the press, because the button doesn't wait for one to load.
    ads.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    screen.controller->Show();
    Frames(1.0f);
    screen.continueButton->Click();  // the ad shows
    const float left = screen.timer->_currentTime;
    // Twice the whole countdown passes, so a timer that kept running behind the ad would have sent
    // the player to the menu.
    Frames(kCountdown * 2.0f);  // the player watches
    EXPECT_EQ(screen.timer->_currentTime, left);
    EXPECT_TRUE(heard.empty());
    // Reward and closing arrive in the same frame, reward first. The reward brings the continue,
    // and the closing after it must neither add a second one nor restart the countdown.
    ads.InFrame([this] {
        ads.sdk.DeliverReward(FullscreenFormat::Rewarded);
        ads.sdk.DeliverHidden(FullscreenFormat::Rewarded);
    });
    EXPECT_EQ(heard, std::vector<std::string>{"continue"});
    Frames(kCountdown * 2.0f);
    EXPECT_EQ(heard, std::vector<std::string>{"continue"});
    // The listener hid the screen on the continue, and that ends the timer as well.
    EXPECT_FALSE(screen.timer->IsRunning());
}

TEST_F(ResultsScreenTest, AContinueAdClosedWithoutRewardResumesTheCountdownWhereItStood) {
    ads.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
    // With one loop behind it, the resumed countdown must end in the win screen, which shows that
    // the break for the ad didn't change the way out.
    song->_loopCount = 1;
    screen.controller->Show();
    Frames(2.0f);
    screen.continueButton->Click();
    const float left = screen.timer->_currentTime;
    Frames(3.0f);
    // Closed without a reward, which must set the stopped timer going again.
    ads.InFrame([this] { ads.sdk.DeliverHidden(FullscreenFormat::Rewarded); });
    EXPECT_LT(screen.timer->_currentTime, left);
    // Three seconds passed behind the ad, but less than 0.3 s may be missing from the timer: the
    // watching time isn't charged to the player.
    EXPECT_GT(screen.timer->_currentTime, left - 0.3f);
    Frames(left + 0.1f);
    EXPECT_EQ(heard, std::vector<std::string>{"win"});
}

TEST_F(ResultsScreenTest, WithNoAdToShowTheContinueControlLeavesTheCountdownRunning) {
    screen.controller->Show();
    Frames(1.0f);
    screen.continueButton->Click();  // nothing was loaded: no ad shows and none will report
    EXPECT_TRUE(screen.timer->IsRunning());
    EXPECT_EQ(ads.sdk.Count("Show Rewarded"), 0);
    EXPECT_EQ(screen.noAdNotice->GetText(), "No ad to watch right now");
    // One second is already gone, so a full countdown more is certain to reach the end.
    Frames(kCountdown);
    EXPECT_EQ(heard, std::vector<std::string>{"menu"});
    EXPECT_EQ(Stored(), 420.0f);
}

TEST_F(ResultsScreenTest, ASongRecordWithoutASlotForTheDifficultyIsLeftAsItIsWithAWarning) {
    // The record has slots 0 to 2, so id 7 points past its end. Initialize runs again to hand over
    // the changed difficulty.
    difficult._id = 7;
    screen.controller->Initialize(songData, score, *song, difficult);
    screen.controller->Show();
    screen.backButton->Click();
    // The player still gets out, even though the score has nowhere to go.
    EXPECT_EQ(heard, std::vector<std::string>{"menu"});
    EXPECT_EQ(*songData._highscores, (data::Highscores{1, 2, 3}));
    bool warned = false;
    for (const engine::LogCapture::Line& line : log.Lines()) {
        // One matching warning is enough; other lines in the log don't matter.
        warned |= line.level == engine::LogLevel::Warning &&
                  line.text.find("no best-score slot for difficulty 'Normal' (id 7)") !=
                      std::string::npos;
    }
    EXPECT_TRUE(warned);
}

}  // namespace

namespace {

// The UI script driver finds the controls by these names.
TEST_F(ResultsScreenTest, ControlsCarryTheNamesScriptsTapThemBy) {
    EXPECT_EQ(screen.continueButton->GetGameObject().Name(), "ShowRewardedAdd");
    EXPECT_EQ(screen.backButton->GetGameObject().Name(), "BackToMainMenu");
    // The controller must hold the very objects the builder returns, or the tests above would
    // watch a different timer from the one it runs.
    EXPECT_EQ(screen.controller->_countdown, screen.countdown);
    EXPECT_EQ(screen.controller->_adsController, screen.ads);
}

}  // namespace
