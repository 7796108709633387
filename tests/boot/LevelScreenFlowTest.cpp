// One level through the gameplay screen and the game manager, in the screen coordinator's
// order: what the order decides, the band's moves at each loop, pause and give-up.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boot/GameplaySceneBuilder.h"
#include "boot/LevelScreenFlow.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/PlayableSong.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/HitAreaUI.h"
#include "ui/screens/TextFeedbackController.h"

namespace {

// Runs one level through LevelScreenFlow, the link between the game manager and the built gameplay
// screen. The song's onset track is empty, so no notes come from it: the tests raise hits and
// loops on the level's own signals, or click the screen's buttons. Results are read back from the
// controllers, the screen's widgets and the hit area. The build order matters, because the screen
// is made from the scene, and the flow from the game manager and the screen.
constexpr float kFrame = 1.0f / 60.0f;

class LevelScreenFlowTest : public ::testing::Test {
protected:
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    engine::Runtime runtime;
    boot::GameplaySceneSettings settings;
    boot::GameplayScene scene;
    boot::prefabs::GameplayScreen screen;
    std::unique_ptr<boot::LevelScreenFlow> flow;
    gameplay::Song song;
    data::SongData record{"Song", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
    gameplay::GemsController wallet{0};

    ~LevelScreenFlowTest() override {
        // Members are destroyed in reverse order, so without this reset song, record and wallet,
        // all handed to StartLevel, would be gone before flow.
        flow.reset();
        engine::Log::SetSink(previous);
    }

    void SetUp() override {
        runtime.GetScreen().SetSize(540, 960);
        scene = boot::BuildGameplayScene(runtime, settings);
        screen = boot::prefabs::BuildGameplayScreen(runtime, scene, settings);
        scene.gameManager->InitialSetUp();
        flow = std::make_unique<boot::LevelScreenFlow>(*scene.gameManager, screen, nullptr);
        song._name = "Song";
        song._clip = std::make_shared<engine::AudioClip>("clip", 30.0f);
        song._rythmData = std::make_shared<const gameplay::OnsetTrack>();
        flow->StartLevel(song, record, {"Normal", 1, 1.0f}, wallet);
        runtime.Tick(kFrame);
    }

    gameplay::GameplayControllers& Controllers() {
        return *scene.gameManager->GetGameplayControllers();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Tick(kFrame);
        }
    }
};

// Losing the combo brings it back to 1, so three hits show x1, x2 and x3 while the combo itself
// ends at 4. If the score heard a hit before the words did, the first text would be x2.
TEST_F(LevelScreenFlowTest, TheHitWordsReadTheComboBeforeTheScoreRaisesIt) {
    gameplay::ScoreController& score = Controllers()._scoreController;
    score.LoseCombo();
    const ui::TextFeedbackController& feedback = *screen.textFeedback;
    for (const char* want : {"x1", "x2", "x3"}) {
        scene.hitArea->OnNoteHit.Raise(gameplay::HitInfo(nullptr, 1.0f, 1.0f));
        Frames(1);
        EXPECT_EQ(feedback._comboText->GetText(), want);
    }
    EXPECT_EQ(score._combo.Value(), 4.0f);
}

TEST_F(LevelScreenFlowTest, EachLoopSlidesTheMarkerAndTheBandFollowsWhenTheSlideEnds) {
    gameplay::PlayableSong& playable = *Controllers()._playableSong;
    const float startY = scene.hitArea->GetPerfectHitPos().y;
    // With an _animTime of 0.5 s this is about 32 frames. Half of them, 16, end before the slide
    // does, and the full count run after that passes its end with frames to spare.
    const int slideFrames = static_cast<int>(screen.hitAreaUI->_animTime / kFrame) + 2;
    float lastY = startY;
    for (int loop = 1; loop <= 2; ++loop) {
        // Raised by hand, so the 30 s clip need not play to its end for each loop.
        playable.OnSongLoop.Raise();
        Frames(slideFrames / 2);
        EXPECT_EQ(scene.hitArea->GetPerfectHitPos().y, lastY) << "not before the slide ends";
        Frames(slideFrames);
        EXPECT_EQ(flow->BandMoves(), loop);
        EXPECT_GT(scene.hitArea->GetPerfectHitPos().y, lastY);
        // The second loop is measured from where the first one left the band, so the moves must
        // add up.
        lastY = scene.hitArea->GetPerfectHitPos().y;
    }
    // Ending the level has to undo both slides and put the marker back on the anchor from the
    // settings.
    flow->DestroyLevel();
    EXPECT_NEAR(screen.hitAreaUI->_rectTransform->AnchorMin().y, settings.hitAreaAnchorMin.y,
                1e-6f);
}

TEST_F(LevelScreenFlowTest, PauseResumeAndGiveUpReachTheGameManager) {
    gameplay::PlayableSong& playable = *Controllers()._playableSong;
    int lost = 0;
    engine::ScopedConnection watch = scene.gameManager->OnLevelLost.Connect([&] { ++lost; });
    ASSERT_TRUE(playable.IsPlaying());
    screen.pauseButton->Click();
    EXPECT_FALSE(playable.IsPlaying());
    screen.resumeButton->Click();
    EXPECT_TRUE(playable.IsPlaying());
    screen.pauseButton->Click();
    // Giving up happens while paused; it must raise the loss exactly once and also close the pause
    // frame.
    screen.giveUpButton->Click();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(screen.pauseFrame->ActiveSelf());
}

}  // namespace
