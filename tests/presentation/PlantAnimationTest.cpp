/*
 * Plays the plant through levels in simulated frames and checks which of its two models is shown
 * and what that model's animator does. The seedling grows from the first hit, runs backwards for a
 * while after a failure and gives way to the dancing plant when its clip ends; from then on a miss
 * makes it cry. Later tests in the file use the same fixture to check the shipped clips' events,
 * memory allocation and the seedling's face. The order of calls matters throughout: a level is
 * started before notes are played, and destroyed before the next one starts.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "presentation/PlantScene.h"
#include "presentation/plant/PlantAnimationController.h"

namespace {

using plant_test::kFrame;
using plant_test::PlantScene;

// Each test begins with a level started and the seedling stopped; those that need the menu or an
// earlier moment build a scene of their own.
class PlantAnimation : public testing::Test {
protected:
    void SetUp() override {
        scene.Start();
        scene.StartLevel();
    }
    PlantScene scene;
};

TEST_F(PlantAnimation, TheMenuPlantIdlesAndALevelStartsWithAStoppedSeedling) {
    // Started but given no level, which is the state the menu shows.
    PlantScene menu;
    menu.Start();
    EXPECT_FALSE(menu.Grow().IsActive());
    EXPECT_TRUE(menu.Dance().IsActive());
    EXPECT_TRUE(menu.Dance()._animator->GetBool("Idle"));
    EXPECT_EQ(menu.Dance()._animator->GetFloat("Speed"), menu.Dance()._speed);
    menu.Frames(0.5f);
    EXPECT_EQ(menu.Dance()._animator->CurrentStateName(), "Idle");

    EXPECT_TRUE(scene.Grow().IsActive());
    EXPECT_FALSE(scene.Dance().IsActive());
    EXPECT_EQ(scene.GrowSpeed(), 0.0f);
    EXPECT_EQ(scene.Grow()._animator->CurrentStateName(), "Growing");
}

TEST_F(PlantAnimation, MissesBeforeTheFirstHitLeaveTheSeedlingAsItIs) {
    scene.Frames(0.5f);
    scene.Miss();
    scene.FailedHit();
    // Longer than the one-second backwards phase: had a failure started a countdown, its end would
    // have set the seedling growing by now.
    scene.Frames(1.5f);
    EXPECT_EQ(scene.GrowSpeed(), 0.0f);
    EXPECT_EQ(scene.GrowTime(), 0.0f);
    EXPECT_TRUE(scene.Grow().IsActive());
}

TEST_F(PlantAnimation, AMissWhileGrowingPlaysOneSecondBackwardsThenForwardAgain) {
    const float speed = scene.Grow()._speed;
    scene.Hit();
    EXPECT_EQ(scene.GrowSpeed(), speed);
    scene.Frames(2.0f);  // growth goes on without further hits
    const float grown = scene.GrowTime();
    EXPECT_GT(grown, 0.1f);

    scene.Miss();
    EXPECT_EQ(scene.GrowSpeed(), -speed);
    // Read just before and just after the one-second mark: at 0.95 s the clip still runs
    // backwards, at 1.05 s it runs forwards again.
    scene.Frames(0.95f);
    EXPECT_EQ(scene.GrowSpeed(), -speed);
    EXPECT_LT(scene.GrowTime(), grown);
    scene.Frames(0.1f);
    EXPECT_EQ(scene.GrowSpeed(), speed);
    const float turned = scene.GrowTime();
    scene.Frames(0.5f);
    EXPECT_GT(scene.GrowTime(), turned);
    // About one second back: within a couple of frames of it.
    EXPECT_NEAR(grown - turned, 1.0f / 12.0f, 3.0f * kFrame / 12.0f);
}

TEST_F(PlantAnimation, ASecondMissDuringTheBackwardsPhaseShortensItButEachCountdownEndsOnce) {
    scene.Hit();
    scene.Frames(3.0f);
    scene.Miss();
    scene.Frames(0.5f);
    scene.FailedHit();  // the timer is one second again, now counted down twice a frame
    // Half a second after the second failure the doubled countdown has used up its one second. The
    // speed is still negative at 0.45 s and positive at 0.55 s; a single countdown would have
    // lasted until 1.0 s.
    scene.Frames(0.45f);
    EXPECT_LT(scene.GrowSpeed(), 0.0f);
    scene.Frames(0.1f);
    EXPECT_EQ(scene.GrowSpeed(), scene.Grow()._speed);
}

TEST_F(PlantAnimation, AStopEndsTheBackwardsPhaseAndContinuingStartsEvenAnUntouchedSeedling) {
    scene.Hit();
    scene.Frames(1.0f);
    scene.Miss();
    scene.plant->HandleLevelFinished();
    // Well past the second that the miss had started, so a countdown still running would have
    // shown itself.
    scene.Frames(1.5f);
    EXPECT_EQ(scene.GrowSpeed(), 0.0f);  // the countdown did not restart it

    PlantScene fresh;
    fresh.Start();
    fresh.StartLevel();
    fresh.plant->HandleLevelFinished();
    // This seedling was never hit, so continuing the level does what otherwise the first hit does.
    fresh.plant->HandleContinueLevel();
    EXPECT_EQ(fresh.GrowSpeed(), fresh.Grow()._speed);
    fresh.Frames(0.5f);
    EXPECT_GT(fresh.GrowTime(), 0.0f);
}

TEST_F(PlantAnimation, TheGrowthClipEndsInTheDancingPlantAndTheLogLine) {
    // Made before the clip ends, so the line is caught when it is written.
    engine::LogCapture log;
    int finished = 0;
    auto c = scene.plant->AnimationController().OnGrowFinished.Connect([&] { ++finished; });
    scene.Hit();
    // Half a second more than the clip's twelve, enough for its end event to be raised and the
    // models to be swapped.
    scene.Frames(12.5f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(log.Count("Grow finished!"), 1);
    EXPECT_FALSE(scene.Grow().IsActive());
    EXPECT_TRUE(scene.Dance().IsActive());
    EXPECT_EQ(scene.Dance()._animator->GetFloat("Speed"), scene.Dance()._speed);
    scene.Frames(0.5f);
    // Searching backwards from position 0 is a test for a prefix: "Dance3" passes whatever dance
    // was picked, while "DancingRandom", the state before a dance, does not.
    EXPECT_EQ(scene.Dance()._animator->CurrentStateName().rfind("Dance", 0), 0u)
        << scene.Dance()._animator->CurrentStateName();

    // Now a miss makes it cry, and hits leave it dancing.
    int crying = 0;
    auto cry = scene.Dance().OnCryingStarted.Connect([&] { ++crying; });
    // The hit comes first and must not count: one crying start after both calls belongs to the
    // miss.
    scene.Hit();
    scene.Miss();
    EXPECT_EQ(crying, 1);
    scene.Frames(0.3f);
    EXPECT_EQ(scene.Dance()._animator->CurrentStateName(), "Crying");
    scene.Frames(3.5f);
    EXPECT_NE(scene.Dance()._animator->CurrentStateName(), "Crying");
}

// Whichever model was shown, a destroyed level replays its main state from the start, so the
// next level begins with a seedling.
TEST_F(PlantAnimation, ADestroyedLevelReplaysTheShownModelsMainStateFromItsStart) {
    struct Case {
        const char* name;
        bool grown;
    };
    // The level is left once with the seedling showing and once with the dancing plant; both must
    // end in the idle menu plant with its speed at zero.
    for (const Case& c : {Case{"ended while growing", false}, Case{"ended while dancing", true}}) {
        SCOPED_TRACE(c.name);
        PlantScene s;
        s.Start();
        s.StartLevel();
        s.Hit();
        s.Frames(4.0f);
        if (c.grown) {
            s.FinishGrowing();
            s.Frames(2.0f);
        }
        s.plant->HandleLevelFinished();
        s.DestroyLevel();
        EXPECT_FALSE(s.Grow().IsActive());
        EXPECT_TRUE(s.Dance().IsActive());
        EXPECT_TRUE(s.Dance()._animator->GetBool("Idle"));
        EXPECT_EQ(s.Dance()._animator->GetFloat("Speed"), 0.0f);
        if (c.grown) {
            EXPECT_EQ(s.Dance()._animator->CurrentStateName(), "DancingRandom");
            EXPECT_EQ(s.Dance()._animator->NormalizedTime(), 0.0f);
        }

        // Started in the same scene, since a fresh one could not show growth or handlers left over
        // from the old level.
        s.StartLevel();
        EXPECT_EQ(s.Grow()._animator->CurrentStateName(), "Growing");
        EXPECT_EQ(s.GrowTime(), 0.0f);
        EXPECT_EQ(s.GrowSpeed(), 0.0f);
        // The old level's handlers are gone: one hit, one subscription.
        s.Hit();
        EXPECT_EQ(s.GrowSpeed(), s.Grow()._speed);
        EXPECT_EQ(s.hitArea->OnNoteHit.HandlerCount(), 3u);  // plant, its effects, score
    }
}

TEST_F(PlantAnimation, DanceIdStaysWithinZeroToFiveAndReachesEverySix) {
    presentation::PlantDancingAnimationController& dance = scene.Dance();
    // During growth the dancing model is inactive, so it is switched on by hand before its methods
    // are called.
    dance.ActivateAnim();
    std::set<int> seen;
    for (int i = 0; i < 600; ++i) {
        // The four calls take turns, and the id is checked after each, so a value out of range
        // stops the test at the call that left it.
        switch (i % 4) {
            case 0:
                dance.PlayAnim();
                break;
            case 1:
                dance.PlayCrying();
                break;
            case 2:
                dance.OnShowerFinished();
                break;
            default:
                dance.OnDancingFinished();
                break;
        }
        const int id = dance._animator->GetInteger("DanceID");
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 5);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 6u);
}

// The shipped clips: each dance ends with its event, the shower dance raises its two events in
// order around its middle, and the crying clip ends with its own.
TEST_F(PlantAnimation, EveryShippedDanceFinishesAndTheShowerDanceRaisesItsEvents) {
    scene.FinishGrowing();
    presentation::PlantDancingAnimationController& dance = scene.Dance();
    engine::Animator& animator = *dance._animator;
    std::vector<std::string> events;
    animator.AddEventHandler("OnDancingFinished", [&] { events.emplace_back("end"); });
    animator.AddEventHandler("OnCryingFinished", [&] { events.emplace_back("cried"); });
    // The shower is watched through the controller's own events, while the two endings are watched
    // on the animator, so both layers are covered.
    auto a = dance.OnShowerAnimStarted.Connect([&] { events.emplace_back("shower"); });
    auto b = dance.OnShowerAnimFinished.Connect([&] { events.emplace_back("dry"); });
    struct Case {
        const char* state;
        float seconds;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"Dance0", 4.0f, {"end"}},   {"Dance1", 4.0f, {"end"}},
        {"Dance2", 4.0f, {"end"}},   {"Dance3", 4.0f, {"end"}},
        {"Dance4", 4.0f, {"end"}},   {"Dance5", 6.0f, {"shower", "dry", "end"}},
        {"Crying", 3.0f, {"cried"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        animator.Play(c.state, -1, 0.0f);
        // Cleared after the new state is set, so nothing raised by the previous case or by the
        // dance that followed it is counted.
        events.clear();
        // The extra 0.1 s lets the end event fire but is too short for whatever plays next to
        // reach an event of its own.
        scene.Frames(c.seconds + 0.1f);
        EXPECT_EQ(events, c.events);
    }
    events.clear();
}

}  // namespace

#include "AllocationCounter.h"

namespace {

// The plant's changes while a level plays (growing, backwards phases, turning into the dancing
// plant, crying) allocate nothing, the first level included.
TEST_F(PlantAnimation, ALevelsPlantAllocatesNothingWhileItPlays) {
    auto playLevel = [this] {
        scene.Hit();
        scene.Frames(2.0f);
        scene.Miss();
        scene.Frames(0.3f);
        scene.FailedHit();
        scene.Frames(0.3f);
        scene.Miss();
        scene.Frames(1.5f);
        scene.Hit();
        // Carries the growth past its end, so the miss that follows falls on the dancing plant and
        // the crying is measured too.
        scene.Frames(11.0f);
        scene.Miss();
        scene.Frames(4.0f);
    };
    // One frame passes before counting starts, here and after each restart, so work left over from
    // setting up the level is not charged to playing it.
    scene.Frame();
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        {
            // The scope covers only the playing. Tearing the level down and starting the next
            // happen after it closes and may allocate.
            bench::AllocationScope scope;
            playLevel();
            EXPECT_EQ(scope.Count(), 0u);
        }
        EXPECT_TRUE(scene.Dance().IsActive());
        scene.DestroyLevel();
        scene.StartLevel();
        scene.Frame();
    }
}

}  // namespace

#include "presentation/plant/PlantFace.h"

namespace {

// The seedling's face reads from across the room: asleep until the first hit, awake while it
// grows, startled while a failure plays it backwards.
TEST_F(PlantAnimation, TheSeedlingSleepsUntilTheFirstHitAndLooksStartledAtAFailure) {
    const presentation::PlantFace& face = *scene.Grow().GetComponent<presentation::PlantFace>();
    // The face eases into its looks, so each one is given half a second before it is read.
    scene.Frames(0.5f);
    EXPECT_LT(face._eyeL->LocalScale().y, 0.2f);
    scene.Hit();
    scene.Frames(0.5f);
    EXPECT_GT(face._eyeL->LocalScale().y, 0.9f);
    EXPECT_GT(face._mouthCover->LocalScale().y, 0.9f);  // the smile
    scene.Miss();
    // Still inside the one-second backwards phase. The next wait ends 1.5 s after the miss, when
    // growth has resumed and the smile must be back.
    scene.Frames(0.5f);
    EXPECT_GT(face._eyeL->LocalScale().x, 1.2f);        // wide eyes
    EXPECT_LT(face._mouthCover->LocalScale().y, 0.1f);  // an open "o"
    scene.Frames(1.0f);
    EXPECT_GT(face._mouthCover->LocalScale().y, 0.9f);
}

}  // namespace
