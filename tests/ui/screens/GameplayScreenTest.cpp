// The gameplay screen as its builder makes it, on the real gameplay scene: hit words, score,
// progress and stars, the marker's moves, the pause frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boot/GameplaySceneBuilder.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/view/Camera.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/HPUI.h"
#include "ui/screens/HitAreaUI.h"
#include "ui/screens/NewScore.h"
#include "ui/screens/ProgressBar.h"
#include "ui/screens/ScoreUI.h"
#include "ui/screens/SongStar.h"
#include "ui/screens/TextFeedbackController.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Progress is a share of this length, so 0.34 of the song is 10.2 s.
constexpr float kClipSeconds = 30.0f;

// Builds the gameplay scene, its screen and the controllers once per test, but does not start the
// level, so a test can change the record or check the idle screen first. StartLevel and EndLevel
// then bracket a level, and a test may run the pair more than once. Events are raised straight on
// the hit area or the song, so no touches or falling notes are needed.
class GameplayScreenTest : public ::testing::Test {
protected:
    engine::NullLogSink quiet;
    // The initializer swaps the sink as the members are constructed, so building the runtime,
    // scene and screen below already logs quietly. It must stay after quiet, whose address it
    // takes, and before the members that may log.
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    engine::Runtime runtime;
    boot::GameplayScene scene;
    boot::prefabs::GameplayScreen screen;
    std::unique_ptr<gameplay::GameplayControllers> controllers;
    gameplay::ScoreController* scorePtr = nullptr;
    data::SongData record{"Song", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
    gameplay::PlayableSong* song = nullptr;
    gameplay::SongNote* note = nullptr;

    // The body of a destructor runs before the members are destroyed, so the old sink is back
    // before quiet goes away and the log is not left pointing at a dead object.
    ~GameplayScreenTest() override { engine::Log::SetSink(previous); }

    void SetUp() override {
        runtime.GetScreen().SetSize(540, 960);
        // The order matters: the screen builder takes the finished scene, and the controllers
        // below take the song as well as parts of the scene.
        scene = boot::BuildGameplayScene(runtime);
        screen = boot::prefabs::BuildGameplayScreen(runtime, scene, {});
        engine::GameObject& songObject = runtime.Instantiate(boot::MakePlayableSongPrefab());
        song = songObject.GetComponent<gameplay::PlayableSong>();
        song->Initialize(std::make_shared<engine::AudioClip>("clip", kClipSeconds),
                         std::make_shared<const gameplay::OnsetTrack>(), {"Normal", 1, 1.0f});
        note = &runtime.CreateObject("Note").AddComponent<gameplay::SunNote>();
        controllers = std::make_unique<gameplay::GameplayControllers>(
            song, *scene.notesController, nullptr, *scene.hitArea,
            std::make_unique<gameplay::ScoreController>(),
            std::make_unique<gameplay::HPController>(100, *scene.hitArea), *scene.gemsSpawner);
        Frames(1);
    }

    gameplay::ScoreController& Score() { return controllers->_scoreController; }

    // The level's set-up in the screen coordinator's order: the screen listens to the hit area
    // before the score controller does.
    void StartLevel(float storedBest = 0.0f) {
        // Listeners on the hit area are served in the order they were connected, which is what
        // lets a hit word show the combo that applied to the hit before the score controller
        // raises it. Swapping these two lines would show x2 for a first hit.
        screen.controller->Initialize(controllers->_hpController._hp, *scene.hitArea);
        Score().Initialize(*scene.hitArea, storedBest);
        screen.controller->LateInitialization(*controllers, record, {"Normal", 1, 1.0f});
        song->StartGame();
        Frames(1);
    }

    void EndLevel() {
        // Both the screen and the score controller are told to let go of the level here, and the
        // fixture's objects live on, so StartLevel can be called again in the same test.
        screen.controller->HandleLevelDestroy(*controllers);
        Score().HandleLevelDestroy(*scene.hitArea);
        song->HandleLevelFinished();
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Tick(kFrame);
        }
    }

    void Hit(float quality, float reward = 1.0f) {
        // HitInfo takes the reward before the quality, the reverse of this helper's parameters,
        // and both are floats, so a swap would compile.
        scene.hitArea->OnNoteHit.Raise(gameplay::HitInfo(note, reward, quality));
        Frames(1);  // a word's reset runs as its sequence starts
    }

    void PressKey(engine::Key key) {
        // Press and release each get a frame of their own, so that the next call for the same key
        // counts as a new press.
        runtime.GetInput().QueueKey(key, true);
        Frames(1);
        runtime.GetInput().QueueKey(key, false);
        Frames(1);
    }

    [[nodiscard]] std::string Word() const {
        return screen.textFeedback->_hitAndMissText->GetText();
    }
    [[nodiscard]] std::string Combo() const { return screen.textFeedback->_comboText->GetText(); }
};

TEST_F(GameplayScreenTest, HitWordsReadTheComboBeforeTheScoreRaisesIt) {
    StartLevel();
    // Puts the multiplier at its lowest value, 1, so the first hit below reads x1 and leaves 2
    // behind for the next. The miss further down does the same, and the hit after it reads x1
    // again.
    Score().LoseCombo();
    Hit(1.0f);
    EXPECT_EQ(Combo(), "x1");  // the multiplier of this very hit
    EXPECT_EQ(Score()._combo.Value(), 2.0f);
    Hit(1.0f);
    EXPECT_EQ(Combo(), "x2");
    scene.hitArea->OnNoteMissed.Raise(*note);
    Frames(1);
    Hit(1.0f);
    EXPECT_EQ(Combo(), "x1");
}

TEST_F(GameplayScreenTest, HitWordFollowsTheQualityWithItsColour) {
    StartLevel();
    ui::TextFeedbackController& feedback = *screen.textFeedback;
    // The indices below reach 4, so a shorter word list must stop the test here.
    ASSERT_EQ(feedback._hitWords.size(), 5u);
    const struct {
        float quality;
        std::size_t index;
    } cases[] = {{0.0f, 0}, {1.0f, 4}, {0.875f, 4}, {0.625f, 2}, {0.3f, 1}};
    // The expected indices fit quality times four, rounded with ties to the even number: 0.875
    // gives 3.5 and index 4, 0.625 gives 2.5 and index 2, and 0.3 gives 1.2 and index 1. The two
    // ties are the cases that would change under another way of rounding.
    for (const auto& c : cases) {
        Hit(c.quality);
        EXPECT_EQ(Word(), feedback._hitWords[c.index]) << c.quality;
        const engine::Color want = feedback._hitColors[c.index];
        const engine::Color got = feedback._hitAndMissText->color;
        EXPECT_EQ(got.r, want.r) << c.quality;
        EXPECT_EQ(got.a, 1.0f) << c.quality;
        EXPECT_EQ(feedback._comboText->color.g, want.g) << c.quality;
    }
}

TEST_F(GameplayScreenTest, ANewWordCutsTheLastOffAndAMissLeavesTheComboFading) {
    StartLevel();
    ui::TextFeedbackController& feedback = *screen.textFeedback;
    engine::Transform& word = feedback._hitAndMissText->GetTransform();
    Hit(1.0f);
    // Hit has already run one frame, so this is the scale after the first step of the animation,
    // not the initial scale itself. The second hit is measured at the same point, which makes the
    // two comparable.
    const float firstFrame = word.LocalScale().x;
    Frames(6);
    // The alpha is lowered by hand so that the check for 1 proves the new word resets it, rather
    // than finding it untouched.
    feedback._hitAndMissText->SetAlpha(0.5f);
    Hit(0.0f);
    EXPECT_FLOAT_EQ(word.LocalScale().x, firstFrame) << "started again from the initial scale";
    EXPECT_EQ(feedback._hitAndMissText->Alpha(), 1.0f);

    const std::string combo = Combo();
    const float comboScale = feedback._comboText->GetTransform().LocalScale().x;
    // A failed hit writes a new word but must not restart the combo text. Its string stays the
    // same, and its scale may only go on from where it was; a restart would drop it back towards
    // the initial scale.
    scene.hitArea->OnNoteFailedHit.Raise(*note);
    Frames(1);
    const std::vector<std::string>& fails = feedback._failAndMissWords;
    EXPECT_NE(std::find(fails.begin(), fails.end(), Word()), fails.end());
    EXPECT_EQ(Combo(), combo);
    EXPECT_GE(feedback._comboText->GetTransform().LocalScale().x, comboScale);
    // A word lasts three time units; nothing is left on screen after it.
    Frames(static_cast<int>(3.0f * feedback._hitAnimTime / kFrame) + 2);
    EXPECT_EQ(feedback._hitAndMissText->Alpha(), 0.0f);
    EXPECT_EQ(feedback._comboText->Alpha(), 0.0f);
}

TEST_F(GameplayScreenTest, NewBestBannerShowsOnceAndOnlyForSongsPlayedBefore) {
    ui::TextFeedbackController& feedback = *screen.textFeedback;
    engine::GameObject& banner = feedback._newHighscoreText->GetGameObject();
    // The score of 20 below beats the stored best of 10, so the play count alone is what keeps the
    // banner away.
    record._timesPlayed = 1.0f;
    StartLevel(10.0f);
    Score().LoseCombo();
    Hit(1.0f, 20.0f);
    EXPECT_FALSE(banner.ActiveSelf()) << "a song played once has no best to beat";
    EndLevel();

    record._timesPlayed = 2.0f;
    StartLevel(10.0f);
    // With the multiplier back at 1, a reward of 10 brings the score to exactly the stored best.
    // The comparison is strict, so it takes the next, smaller hit to bring up the banner.
    Score().LoseCombo();
    Hit(1.0f, 10.0f);
    EXPECT_FALSE(banner.ActiveSelf()) << "equal to the stored best is not a new best";
    Hit(1.0f, 1.0f);
    EXPECT_TRUE(banner.ActiveSelf());
    EXPECT_EQ(feedback._newHighscoreText->GetText(), feedback._newHighscoreWords);
    // The cast cuts off a fraction of a frame, and the two extra frames make up for it and for the
    // frame in which the sequence starts.
    Frames(static_cast<int>(5.0f * feedback._newHighscoreAnimTime / kFrame) + 2);
    EXPECT_FALSE(banner.ActiveSelf());
    Hit(1.0f, 5.0f);
    EXPECT_FALSE(banner.ActiveSelf()) << "once per level";
    EndLevel();
}

TEST_F(GameplayScreenTest, LoopBannerShowsAtEachLoopAndGoes) {
    StartLevel();
    ui::TextFeedbackController& feedback = *screen.textFeedback;
    engine::GameObject& banner = feedback._songLoopText->GetGameObject();
    EXPECT_FALSE(banner.ActiveSelf());
    // The event is raised directly and no frame runs before the checks, so the banner has to
    // appear inside the handler.
    song->OnSongLoop.Raise();
    EXPECT_TRUE(banner.ActiveSelf());
    EXPECT_EQ(feedback._songLoopText->GetText(), feedback._songLoopWords);
    Frames(static_cast<int>(2.5f * feedback._songLoopAnimTime / kFrame) + 2);
    EXPECT_FALSE(banner.ActiveSelf());
    EndLevel();
    song->OnSongLoop.Raise();
    EXPECT_FALSE(banner.ActiveSelf()) << "the banner stops listening at tear-down";
}

TEST_F(GameplayScreenTest, ScoreShowsShortestDecimalsAndPopsOnlyWhatWasGained) {
    StartLevel();
    ui::ScoreUI& scoreUI = *screen.scoreUI;
    engine::GameObject& popUp = scoreUI._newScoreText->GetGameObject();
    EXPECT_EQ(scoreUI._score->GetText(), "0");
    EXPECT_FALSE(popUp.ActiveSelf()) << "no pop-up at the level's start";
    // The pop-up shows the difference from the value before: 12.5 - 10 = 2.5. Setting the score
    // twice tells a gain apart from a total, which would read +12.5.
    Score()._score.Set(10.0f);
    Score()._score.Set(12.5f);
    EXPECT_EQ(scoreUI._score->GetText(), "12.5");
    EXPECT_TRUE(popUp.ActiveSelf());
    EXPECT_EQ(scoreUI._newScoreText->_text->GetText(), "+2.5");
    // 70 frames are about 1.17 s.
    Frames(70);
    EXPECT_FALSE(popUp.ActiveSelf()) << "a pop-up lasts a second";
    Score()._score.Set(5.0f);
    EXPECT_FALSE(popUp.ActiveSelf()) << "a lower score pops nothing";
}

TEST_F(GameplayScreenTest, StarsAtAThirdTwoThirdsAndTheEnd) {
    const struct {
        float progress;
        std::int32_t stars;
    } cases[] = {{0.0f, 0},  {0.33f, 1},  {0.34f, 1},  {0.66f, 1},
                 {0.67f, 2}, {0.996f, 2}, {0.997f, 3}, {1.0f, 3}};
    // The pairs of values close in on each step. The first star is already there at 0.33, slightly
    // below an exact third, the second comes between 0.66 and 0.67, and the third between 0.996
    // and 0.997, so the last star does not need a progress of exactly 1.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::ProgressBar::StarsAt(c.progress), c.stars) << c.progress;
    }
}

TEST_F(GameplayScreenTest, ProgressWritesStarsIntoTheRecordAndStartsGemsWithTheFirst) {
    StartLevel();
    ui::ProgressBar& bar = *screen.progressBar;
    EXPECT_FALSE(scene.gemsSpawner->_active);
    // This is 10.2 s of 30, just past the first star's step, and the frame after it lets the bar
    // read the new position.
    song->_source->SetTime(0.34f * kClipSeconds);
    Frames(1);
    EXPECT_EQ(record._stars, 1);
    EXPECT_TRUE(scene.gemsSpawner->_active);
    EXPECT_TRUE(bar._stars[0]->IsCompleted());
    EXPECT_FALSE(bar._stars[1]->IsCompleted());
    // Three seconds in, the progress alone is worth no star, so the star that stays in the record
    // and on the bar comes from keeping the highest count.
    song->_source->SetTime(0.1f * kClipSeconds);  // a loop: the bar starts again
    Frames(1);
    EXPECT_EQ(record._stars, 1) << "stars in the record never go down";
    EXPECT_TRUE(bar._stars[0]->IsCompleted());
    // The frame that runs after the jump adds only 1/60 s of 30 s to the progress, about 0.0006,
    // well inside the tolerance.
    EXPECT_NEAR(bar._slider->Value(), 0.1f, 0.01f);
    EndLevel();
}

TEST_F(GameplayScreenTest, ASongWithAStarSpawnsGemsFromTheFirstFrameAndThreeStarsStayLit) {
    // Set before the level starts, because the screen receives the record during its set-up and
    // decides there whether gems fall and whether stars still need watching.
    record._stars = 3;
    StartLevel();
    EXPECT_TRUE(scene.gemsSpawner->_active);
    EXPECT_FALSE(screen.progressBar->_needToUpdateStars);
    for (const ui::SongStar* star : screen.progressBar->_stars) {
        EXPECT_TRUE(star->IsCompleted());
    }
    EndLevel();
}

TEST_F(GameplayScreenTest, HealthSaysHowManyMistakesAreLeft) {
    const struct {
        std::int32_t hp, damage, left;
    } cases[] = {{100, 100, 1}, {0, 100, 0}, {300, 100, 3}, {150, 100, 2}, {100, 0, 1}};
    // A part of a hit's worth still counts as one more mistake, so 150 health at 100 damage gives
    // 2. Zero health leaves none, and zero damage gives 1 instead of dividing by zero.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::HPUI::MistakesLeft(c.hp, c.damage), c.left) << c.hp << "/" << c.damage;
    }
    StartLevel();
    const std::string& line = screen.hpUI->_meaning->GetText();
    EXPECT_NE(line.find("a miss ends the level"), std::string::npos) << line;
    EXPECT_EQ(screen.hpUI->_slider->Value(), 100.0f);
    scene.hitArea->OnNoteMissed.Raise(*note);
    // No frame has run since the miss, so the slider follows the health within the event itself.
    // One miss takes all 100 points, which agrees with the line of text above.
    EXPECT_EQ(screen.hpUI->_slider->Value(), 0.0f);
    EndLevel();
}

TEST_F(GameplayScreenTest, HealthLineHidesWhileTheTutorialTeaches) {
    StartLevel();
    const engine::GameObject& line = screen.hpUI->_meaning->GetGameObject();
    const engine::GameObject& bar = screen.hpUI->_slider->GetGameObject();
    ASSERT_TRUE(line.ActiveInHierarchy());
    screen.controller->ShowTutorialUI();
    EXPECT_FALSE(line.ActiveInHierarchy()) << "a miss in the tutorial ends nothing";
    // Only the line of text is hidden in the tutorial; the health bar stays in view.
    EXPECT_TRUE(bar.ActiveInHierarchy());
    screen.controller->HandleTutorialFinished();
    EXPECT_TRUE(line.ActiveInHierarchy());
    EndLevel();
}

TEST_F(GameplayScreenTest, MarkerSlidesUpAtALoopAndGoesBackAtTearDown) {
    StartLevel();
    ui::HitAreaUI& marker = *screen.hitAreaUI;
    engine::RectTransform& rect = *marker._rectTransform;
    const engine::Transform& hitArea = scene.hitArea->GetTransform();
    const gameplay::HitAreaInfo before = marker.GetHitAreaInfo(hitArea);
    EXPECT_FLOAT_EQ(before._size.z, 1.0f);
    const float markerWidth = (marker.worldCorners[3] - marker.worldCorners[0]).Length();
    // The hit area is made twice as wide as the marker on screen, while its depth stays at 1.
    EXPECT_FLOAT_EQ(before._size.x, 2.0f * markerWidth);

    std::vector<gameplay::HitAreaInfo> moves;
    // Declared after the vector its handler fills, so the connection is dropped before the vector
    // is destroyed.
    engine::ScopedConnection watch = screen.controller->OnHitAreaMoved.Connect(
        [&](const gameplay::HitAreaInfo& info) { moves.push_back(info); });
    screen.controller->MoveHitArea(hitArea);
    Frames(static_cast<int>(marker._animTime / kFrame) + 2);
    // The whole slide gives a single notice, not one per frame. The anchors move up by the band's
    // own height, from 0.2 and 0.3 to 0.3 and 0.4.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(rect.AnchorMin().y, 0.3f, 1e-5f);
    EXPECT_NEAR(rect.AnchorMax().y, 0.4f, 1e-5f);
    EXPECT_GT(moves[0]._center.y, before._center.y);
    EXPECT_NEAR(moves[0]._size.y, before._size.y, 1e-4f) << "the band keeps its height";

    EndLevel();
    // The connection is still alive here, so the unchanged count below shows that tear-down puts
    // the anchors back without telling listeners.
    EXPECT_NEAR(rect.AnchorMin().y, 0.2f, 1e-6f);
    EXPECT_NEAR(rect.AnchorMax().y, 0.3f, 1e-6f);
    EXPECT_EQ(moves.size(), 1u) << "a reset raises nothing";
}

TEST_F(GameplayScreenTest, PauseControlsEscapeAndFocusLoss) {
    std::vector<std::string> said;
    ui::GameplayUIController& ui = *screen.controller;
    engine::ScopedConnection a = ui.OnGamePaused.Connect([&] { said.push_back("paused"); });
    engine::ScopedConnection b = ui.OnGameUnPaused.Connect([&] { said.push_back("resumed"); });
    engine::ScopedConnection c = ui.OnForceLoose.Connect([&] { said.push_back("gave up"); });
    engine::GameObject& frame = *screen.pauseFrame;
    EXPECT_FALSE(frame.ActiveSelf());

    // The song has not started, so neither losing focus nor Escape may open the frame or raise an
    // event.
    runtime.SendApplicationPause(true);
    PressKey(engine::Key::Escape);
    EXPECT_TRUE(said.empty()) << "nothing to pause before the song plays";
    EXPECT_FALSE(screen.pauseButton->interactable);

    StartLevel();
    EXPECT_TRUE(screen.pauseButton->interactable);
    screen.pauseButton->Click();
    EXPECT_TRUE(frame.ActiveSelf());
    screen.resumeButton->Click();
    EXPECT_FALSE(frame.ActiveSelf());
    PressKey(engine::Key::Escape);
    EXPECT_TRUE(frame.ActiveSelf());
    PressKey(engine::Key::Escape);
    EXPECT_FALSE(frame.ActiveSelf());
    runtime.SendApplicationPause(true);
    EXPECT_TRUE(frame.ActiveSelf());
    runtime.SendApplicationPause(false);
    EXPECT_TRUE(frame.ActiveSelf()) << "coming back leaves the choice to the player";
    engine::GameObject& over = runtime.CreateObject("Settings over the pause frame");
    // The list may hold a null entry, which must be passed over. While the other object is active,
    // Escape belongs to it and does not resume the level.
    ui._overPauseFrame = {&over, nullptr};
    PressKey(engine::Key::Escape);
    EXPECT_TRUE(frame.ActiveSelf()) << "the screen over the pause frame keeps the level paused";
    over.SetActive(false);
    screen.giveUpButton->Click();
    EXPECT_FALSE(frame.ActiveSelf());
    // The full order shows what stayed silent too. Button and Escape each give a paused and a
    // resumed, and losing focus gives the third paused. Coming back and the Escape under the
    // settings add nothing, and giving up closes the frame without a resumed.
    EXPECT_EQ(said, (std::vector<std::string>{"paused", "resumed", "paused", "resumed", "paused",
                                              "gave up"}));
    // The object names are compared exactly, so renaming one in the builder fails here.
    EXPECT_EQ(screen.pauseButton->GetGameObject().Name(), "PauseGame");
    EXPECT_EQ(screen.resumeButton->GetGameObject().Name(), "UnPause");
    EXPECT_EQ(screen.giveUpButton->GetGameObject().Name(), "ForceLoose");
    EXPECT_EQ(screen.settingsButton->GetGameObject().Name(), "OpenSettings");
    EndLevel();
}

}  // namespace
