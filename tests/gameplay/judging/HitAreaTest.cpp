/*
 * Tests how a tap or a passing note becomes a verdict. The score calculator is checked on its own
 * with fixed positions; the hit area is checked in a small scene where a tick lets physics fill
 * the list of objects in contact, and that list decides whether a tap is a hit or a failure and
 * whether a leaving note is a miss. Tests that call HandleHit therefore run a frame first, so that
 * the note is already in contact. The last test feeds a hit through the notes controller's relay
 * and follows it to the score.
 */
#include "gameplay/judging/HitArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JudgingScene.h"
#include "gameplay/judging/ScoreCalculator.h"
#include "gameplay/judging/ScoreController.h"

using judging_test::JudgingScene;

namespace {

// Records each verdict the hit area raises. The handlers capture this, so an instance must stay
// where it was built and must be destroyed before the hit area; declaring it after the scene does
// that.
struct Verdicts {
    std::vector<gameplay::HitInfo> hits;
    int failed = 0;
    int missed = 0;
    engine::ScopedConnection a, b, c;

    explicit Verdicts(gameplay::HitArea& area)
        : a(area.OnNoteHit.Connect([this](const gameplay::HitInfo& h) { hits.push_back(h); })),
          b(area.OnNoteFailedHit.Connect([this](gameplay::SongNote&) { ++failed; })),
          c(area.OnNoteMissed.Connect([this](gameplay::SongNote&) { ++missed; })) {}
};

}  // namespace

TEST(ScoreCalculator, RewardAndQualityFollowTheDistanceFromTheCentreLine) {
    JudgingScene scene;
    gameplay::SongNote& note = scene.Note(0, 0);
    struct Case {
        engine::Vector2 minMax;
        float y;
        float reward;
        float quality;
    };
    // D = 1. Rewards round ties to even: 0.5 -> 0, 5.5 -> 6, 8.5 -> 8.
    const Case cases[] = {
        {{0.1f, 1.0f}, 0.0f, 1.0f, 1.0f},                  // dead centre: the maximum
        {{0.1f, 1.0f}, 1.0f, 0.0f, 0.0f},                  // on the edge: the minimum, rounded
        {{0.1f, 1.0f}, -0.5f, 1.0f, 0.5f},                 // raw 0.55
        {{0.1f, 1.0f}, 5.0f / 9.0f, 0.0f, 4.0f / 9.0f},    // raw 0.5 exactly
        {{0.1f, 1.0f}, 1.4f, 0.0f, 0.0f},                  // past the edge but still in contact
        {{1.0f, 10.0f}, 0.5f, 6.0f, 0.5f},                 // raw 5.5
        {{1.0f, 10.0f}, -1.0f / 6.0f, 8.0f, 5.0f / 6.0f},  // raw 8.5
        {{1.0f, 10.0f}, 3.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Centre at y = 0 and top at y = 1 give D = 1. Quality is 1 - |y| / D, not below 0, and
        // the reward is min + (max - min) * quality, rounded. For y = 0.5 with 1 to 10, quality is
        // 0.5 and raw is 1 + 9 * 0.5 = 5.5, so 6.
        gameplay::ScoreCalculator calc(c.minMax, {0, 0, 0}, {0, 1, 0});
        note.GetTransform().SetPosition({0, c.y, 0});
        const gameplay::HitInfo info = calc.CalculateScoreOfHitPos(note);
        EXPECT_EQ(info.reward, c.reward) << "y " << c.y;
        EXPECT_NEAR(info.howGoodWasHit, c.quality, 1e-5f) << "y " << c.y;
        EXPECT_EQ(info.note, &note);
        EXPECT_NEAR(calc.HowGoodWasHit(c.y), c.quality, 1e-5f);
    }
}

TEST(ScoreCalculator, EdgesCountAsBothInsideAndOutAndTheCentreMovesAlone) {
    // Only the centre and the top are given: 3 - 2 makes the half height 1, and the bottom edge is
    // mirrored to y = 1.
    gameplay::ScoreCalculator calc({0.1f, 1.0f}, {0, 2, 0}, {0, 3, 0});
    EXPECT_EQ(calc._distanceToCenter, 1.0f);
    EXPECT_TRUE(calc.IsHitInsideTheArea(3.0f));
    EXPECT_TRUE(calc.IsHitOutTheArea(3.0f));
    EXPECT_TRUE(calc.IsHitInsideTheArea(1.0f));
    EXPECT_TRUE(calc.IsHitOutTheArea(1.0f));
    EXPECT_FALSE(calc.IsHitOutTheArea(2.5f));
    calc.UpdateCenter({0, 5, 0});
    // Quality is measured from the moved centre, while the in and out checks go on using the old
    // edges.
    EXPECT_EQ(calc.HowGoodWasHit(5.0f), 1.0f);
    EXPECT_EQ(calc._topY, 3.0f);  // the edges stay where they were made
    EXPECT_EQ(calc._botY, 1.0f);
}

TEST(ScoreCalculator, ABandOfNoHeightJudgesWithoutDividingByZero) {
    // Centre and top coincide, so D is 0: the exact centre still counts as perfect and any offset,
    // here 0.1, as worst.
    gameplay::ScoreCalculator calc({1.0f, 10.0f}, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(calc.HowGoodWasHit(0.0f), 1.0f);
    EXPECT_EQ(calc.HowGoodWasHit(0.1f), 0.0f);
}

TEST(HitArea, FirstInitializeSizesTheBoxAndLaterOnesLeaveItAlone) {
    JudgingScene scene;
    scene.Initialize();
    engine::BoxCollider* box = scene.hitArea->_collider;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, (engine::Vector3{10, judging_test::kBandHeight, 1}));
    EXPECT_EQ(scene.hitArea->GetPerfectHitPos(), (engine::Vector3{0, 0, 0}));

    // A second call with another place and size, as when a further level starts, must not add a
    // collider, resize the box or connect the relay twice, since a doubled relay would judge each
    // tap twice.
    scene.hitArea->Initialize(gameplay::HitAreaInfo({5, 3, 5}, {1, 1, 1}), *scene.notes);
    EXPECT_EQ(scene.hitArea->_collider, box);
    EXPECT_EQ(box->size, (engine::Vector3{10, judging_test::kBandHeight, 1}));
    EXPECT_EQ(scene.hitArea->GetPerfectHitPos(), (engine::Vector3{0, 0, 0}));
    // The notes controller's relay is wired once for the life of the hit area.
    EXPECT_EQ(scene.notes->OnNoteHit.HandlerCount(), 1u);
}

TEST(HitArea, MovingTheBandMovesTheCentreButKeepsTheHalfHeight) {
    JudgingScene scene;
    scene.Initialize({1.0f, 10.0f});
    scene.hitArea->SetNewHitArea(gameplay::HitAreaInfo({7, 2, 7}, {10, 4, 1}));
    EXPECT_EQ(scene.hitArea->GetPerfectHitPos(), (engine::Vector3{0, 2, 0}));  // x and z stay
    EXPECT_EQ(scene.hitArea->_collider->size.y, 4.0f);
    const gameplay::ScoreCalculator& calc = *scene.hitArea->_scoreCalculator;
    EXPECT_EQ(calc._center.y, 2.0f);
    EXPECT_EQ(calc._distanceToCenter, 1.0f);  // D of the last initialisation
    // y = 2.5 is 0.5 from the centre at 2, and 1 - 0.5 / 1 = 0.5. Half of the new height of 4
    // would have given 0.75.
    EXPECT_NEAR(calc.HowGoodWasHit(2.5f), 0.5f, 1e-6f);
}

TEST(HitArea, ATapInsideTheBandScoresOnceAndNoMissFollows) {
    JudgingScene scene;
    scene.Initialize();
    Verdicts v(*scene.hitArea);
    gameplay::SongNote& note = scene.Note(0, 0.25f);
    // The contact is only registered by a physics step; without this frame the tap would find the
    // list empty and fail.
    scene.Frame();
    ASSERT_TRUE(scene.hitArea->IsNoteInsideCollider(note));

    // As in play, the note is hidden in its pool before the hit reaches the hit area.
    note.GetGameObject().SetActive(false);
    scene.hitArea->HandleHit(note);
    ASSERT_EQ(v.hits.size(), 1u);
    // Quality 0.75 gives 0.1 + 0.9 * 0.75 = 0.775, which rounds to 1.
    EXPECT_EQ(v.hits[0].reward, 1.0f);
    EXPECT_NEAR(v.hits[0].howGoodWasHit, 0.75f, 1e-6f);
    // The hit takes the note off the list, so when physics later drops the contact of the hidden
    // note, the frames below raise no miss.
    EXPECT_FALSE(scene.hitArea->IsNoteInsideCollider(note));
    for (int i = 0; i < 5; ++i) {
        scene.Frame();
    }
    EXPECT_EQ(v.missed, 0);
    EXPECT_EQ(v.failed, 0);
}

TEST(HitArea, ATapAboveTheBandFailsAndChangesNothing) {
    JudgingScene scene;
    scene.Initialize();
    Verdicts v(*scene.hitArea);
    gameplay::SongNote& inside = scene.Note(-2, 0);
    // The band reaches up to y = 1 and this note, 0.5 high, down to 2.75, so they do not touch.
    gameplay::SongNote& above = scene.Note(2, 3);
    scene.Frame();
    scene.hitArea->HandleHit(above);
    EXPECT_EQ(v.failed, 1);
    EXPECT_TRUE(v.hits.empty());
    ASSERT_EQ(scene.hitArea->_objectsInContact.size(), 1u);
    EXPECT_EQ(scene.hitArea->_objectsInContact[0], &inside.GetGameObject());
}

TEST(HitArea, ANoteThatPassesUntappedIsMissedExactlyOnce) {
    JudgingScene scene;
    scene.Initialize();
    Verdicts v(*scene.hitArea);
    gameplay::SongNote& note = scene.Note(0, 2, 6.0f);
    int toldMissed = 0;
    engine::ScopedConnection c =
        note.OnNoteMissed.Connect([&](gameplay::SongNote&) { ++toldMissed; });
    // The note is clear of the band once its centre is below -1.25, after 3.25 units or about 33
    // frames. The remaining frames show that the miss is not repeated.
    for (int i = 0; i < 90; ++i) {  // 1.5 s at 6 units/s: from y = 2 to y = -7
        scene.Frame();
    }
    EXPECT_EQ(v.missed, 1);
    EXPECT_EQ(toldMissed, 1);
    EXPECT_TRUE(scene.hitArea->_objectsInContact.empty());
}

TEST(HitArea, AfterTheLevelFinishesANoteInsideFailsWhenTappedAndIsMissedWhenItLeaves) {
    JudgingScene scene;
    scene.Initialize();
    Verdicts v(*scene.hitArea);
    gameplay::SongNote& note = scene.Note(0, 0.5f);
    scene.Frame();
    scene.hitArea->HandleLevelFinished();
    scene.hitArea->HandleHit(note);
    EXPECT_EQ(v.failed, 1);
    EXPECT_TRUE(v.hits.empty());
    // The note stood still until now. At 6 units/s, 30 frames carry it 3 units, from 0.5 to -2.5,
    // out of the band: the failed tap left it on the list, so leaving still counts as a miss.
    note.Initialize(0, 6.0f);
    for (int i = 0; i < 30; ++i) {
        scene.Frame();
    }
    EXPECT_EQ(v.missed, 1);
}

TEST(HitArea, GemsOnlyEnterAndLeaveTheList) {
    JudgingScene scene;
    scene.Initialize();
    Verdicts v(*scene.hitArea);
    scene.runtime.BeginConstruction();
    engine::GameObject& gem = scene.runtime.CreateObject("Gem");
    gem.GetTransform().SetPosition({0, 2, 0});
    gem.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    gem.AddComponent<engine::Rigidbody>().velocity = {0, -6, 0};
    scene.runtime.EndConstruction();
    // The gem's lower side starts at 1.75 and has 0.75 to fall to the band, 0.125 s at 6 units/s,
    // so one long frame brings it into contact.
    scene.Frame(0.2f);
    EXPECT_EQ(scene.hitArea->_objectsInContact.size(), 1u);
    for (int i = 0; i < 10; ++i) {
        scene.Frame(0.2f);
    }
    EXPECT_TRUE(scene.hitArea->_objectsInContact.empty());
    // An object without a note component leaves the list silently, so a gem that falls through
    // costs the player nothing.
    EXPECT_EQ(v.missed, 0);
}

// The hit words subscribe before the score controller and must see the combo this hit is
// multiplied by; the haptics subscribe after it and see the raised one. If handlers ran in any
// other order the words would show the wrong combo.
TEST(HitArea, HandlersRunInSubscriptionOrderSoEarlierListenersSeeTheComboBeforeItRises) {
    JudgingScene scene;
    scene.Initialize();
    gameplay::ScoreController score;
    std::vector<float> before, after;
    engine::ScopedConnection words = scene.hitArea->OnNoteHit.Connect(
        [&](const gameplay::HitInfo&) { before.push_back(score._combo.Value()); });
    score.Initialize(*scene.hitArea, 0.0f);
    engine::ScopedConnection haptics = scene.hitArea->OnNoteHit.Connect(
        [&](const gameplay::HitInfo&) { after.push_back(score._combo.Value()); });

    for (int i = 0; i < 3; ++i) {
        // The notes lie one unit apart and are 0.8 wide, so they do not overlap; at y = 0 each is
        // worth the full reward of 1 before the combo multiplies it.
        gameplay::SongNote& note = scene.Note(static_cast<float>(i) - 1.0f, 0);
        scene.Frame();
        scene.notes->OnNoteHit.Raise(note);  // the relay, as a tap delivers it
    }
    EXPECT_EQ(before, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(after, (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(score._score.Value(), 6.0f);  // 1 + 2 + 3
}
