/*
 * Checks how hits, failed hits and misses change the score, combo, highest combo and best score.
 * Most tests raise the hit area's events by hand, with no frames or touches, so each result
 * depends only on the order of the calls. The score controller must be initialized with the hit
 * area first, since that is what makes it listen; the rounding test skips this and adds to the
 * score directly.
 */
#include "gameplay/judging/ScoreController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JudgingScene.h"
#include "gameplay/level/HitInfo.h"

using judging_test::JudgingScene;

namespace {

struct ScoreFixture : ::testing::Test {
    JudgingScene scene;
    gameplay::ScoreController score;
    gameplay::SongNote* note = nullptr;

    void SetUp() override {
        scene.Initialize();
        note = &scene.Note(0, 5);
    }
    void Hit(float reward) {
        scene.hitArea->OnNoteHit.Raise(gameplay::HitInfo(note, reward, 1.0f));
    }
    void Miss() { scene.hitArea->OnNoteMissed.Raise(*note); }
    void Fail() { scene.hitArea->OnNoteFailedHit.Raise(*note); }
};

}  // namespace

TEST_F(ScoreFixture, EachHitIsMultipliedByTheComboAndObserversHearInStepOrder) {
    score.Initialize(*scene.hitArea, 0.0f);
    std::vector<std::string> heard;
    auto s = score._score.Subscribe(
        [&](float v) { heard.push_back("score " + std::to_string(int(v))); });
    auto c = score._combo.Subscribe(
        [&](float v) { heard.push_back("combo " + std::to_string(int(v))); });
    auto m = score._maxCombo.Subscribe(
        [&](float v) { heard.push_back("max " + std::to_string(int(v))); });
    auto h = score._highScore.Subscribe(
        [&](float v) { heard.push_back("best " + std::to_string(int(v))); });
    // Drops anything heard while subscribing, so the list below holds the first hit's
    // notifications alone.
    heard.clear();

    Hit(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"score 1", "combo 2", "max 2", "best 1"}));
    Hit(1);
    Hit(1);
    // The combo multiplies a hit before it grows: 1x1, 1x2 and 1x3 add up to 6, and the combo ends
    // at 4.
    EXPECT_EQ(score._score.Value(), 6.0f);
    EXPECT_EQ(score._combo.Value(), 4.0f);
    EXPECT_EQ(score._maxCombo.Value(), 4.0f);
}

TEST_F(ScoreFixture, FailedHitsAndMissesBreakTheComboAndAComboOfOneNotifiesNobody) {
    score.Initialize(*scene.hitArea, 0.0f);
    Hit(1);
    Hit(1);
    Fail();
    EXPECT_EQ(score._combo.Value(), 1.0f);
    EXPECT_EQ(score._maxCombo.Value(), 3.0f);
    int notified = 0;
    auto c = score._combo.Subscribe([&](float) { ++notified; });
    // Counting starts after the subscription. The combo is already 1, so the miss resets it to the
    // same value and no observer is called.
    notified = 0;
    Miss();
    EXPECT_EQ(notified, 0);
}

TEST_F(ScoreFixture, TheComboCarriesIntoTheNextLevelUntilBrokenAndTheScoreStartsAtZero) {
    score.Initialize(*scene.hitArea, 0.0f);
    Hit(1);
    Hit(1);  // combo 3, as a level given up from the pause frame leaves it
    score.HandleLevelDestroy(*scene.hitArea);
    EXPECT_EQ(scene.hitArea->OnNoteHit.HandlerCount(), 0u);
    EXPECT_EQ(scene.hitArea->OnNoteMissed.HandlerCount(), 0u);

    score.Initialize(*scene.hitArea, 0.0f);
    EXPECT_EQ(score._score.Value(), 0.0f);
    Hit(2);
    // The reward of 2 is multiplied by the carried combo of 3; a combo starting again at 1 would
    // give 2.
    EXPECT_EQ(score._score.Value(), 6.0f);
}

TEST_F(ScoreFixture, TheBestScoreRisesOnlyWhenPassed) {
    score.Initialize(*scene.hitArea, 3.0f);
    EXPECT_EQ(score._highScore.Value(), 3.0f);
    Hit(1);
    Hit(1);  // 3: equal to the best
    EXPECT_EQ(score._highScore.Value(), 3.0f);
    EXPECT_FALSE(score.IsNewHighScore());
    Hit(1);  // 6
    EXPECT_EQ(score._highScore.Value(), 6.0f);
    EXPECT_TRUE(score.IsNewHighScore());
}

// No hit is raised here and the combo is still 1, so each expected value is start plus reward,
// rounded. The 0.125 and 0.375 rewards are exact in binary, which makes them true ties. In the
// third case 671089 times 100 is 67108900, but floats of that size are 8 apart: in single
// precision it would become 67108896, and the score would lose its whole value.
TEST(ScoreController, ScoresKeepTwoDecimalsRoundingHalvesToEvenAndWholeScoresStayWhole) {
    struct Case {
        float start;
        float reward;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.125f, 0.12f},  // 12.5 hundredths -> 12
        {0.0f, 0.375f, 0.38f},  // 37.5 hundredths -> 38
        // Long perfect runs: a hundredfold of these lies between two floats.
        {671088.0f, 1.0f, 671089.0f},
        {1342168.0f, 10.0f, 1342178.0f},
    };
    for (const Case& c : cases) {
        gameplay::ScoreController score;
        score._score.Set(c.start);
        score.AddScore(c.reward);
        EXPECT_EQ(score._score.Value(), c.expected)
            << std::fixed << c.start << " + " << c.reward << " gave " << score._score.Value();
    }
}
