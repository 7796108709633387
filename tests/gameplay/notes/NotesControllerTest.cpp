/*
 * Drives the notes controller through whole levels: set-up, tear-down and set-up again, the
 * relaying of taps, and the tutorial. The fixture counts the controller's OnNoteHit in relays,
 * while handler counts on the other events show whether a subscription was doubled or left behind.
 * The tutorial tests add a started tutorial on a level without onsets, so the tutorial's own note
 * is the only one that can be out.
 */
#include "gameplay/notes/NotesController.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "NotesLevel.h"

namespace {

using gameplay::OnsetInfo;
using gameplay::SongNote;
using notes_test::NotesLevel;

class NotesControllerTest : public ::testing::Test {
protected:
    // One onset's note on the middle rail, launched at once.
    SongNote& Launch() {
        // Resetting first clears whatever an earlier launch left, then blocking 0 and 2 leaves
        // rail 1 as the only choice.
        level.rails->ResetRails();
        level.rails->SetRailNotAvaiable(0);
        level.rails->SetRailNotAvaiable(2);
        std::vector<SongNote*> spawned;
        // Scoped to this call: the handler refers to the local vector, so it must be gone before
        // the function returns.
        engine::ScopedConnection c =
            level.spawner->OnNoteSpawned.Connect([&](SongNote& n) { spawned.push_back(&n); });
        // Calls the spawner directly, past the detector. The note gets 2 - 0 = 2 seconds to
        // arrive.
        level.spawner->OnNoteDetected(OnsetInfo(gameplay::Onset{9}, 0, 9, 2));
        EXPECT_EQ(spawned.size(), 1u);
        return *spawned.at(0);
    }

    // Declared before counting, which needs the controller to connect and is released first on
    // destruction.
    NotesLevel level;
    int relays = 0;
    engine::ScopedConnection counting =
        level.controller->OnNoteHit.Connect([this](SongNote&) { ++relays; });
};

TEST_F(NotesControllerTest, ASecondLevelReusesTheSpawnerAndItsPools) {
    // Has to be set before SetUp, which is where the spawner receives it.
    level.controller->tutorialTimeToArrive = 3;
    level.SetUp(180.0f, {5.0f});
    gameplay::NotesSpawner* first = level.spawner;
    EXPECT_FLOAT_EQ(first->_tutorialTimeToArrive, 3.0f);
    EXPECT_EQ(first->_tutorialNotePoolID, 2);
    std::set<engine::GameObject*> copies;
    for (const auto& pool : first->_notesPools) {
        copies.insert(pool.Objects().begin(), pool.Objects().end());
    }
    // Counted with the first song in place. TearDown removes that song and the next SetUp adds
    // one, so an equal count later means that no pool was filled again.
    const std::size_t objects = level.runtime.Scenes().GetActiveScene().ObjectCount();
    level.controller->HandleLevelFinished();
    level.TearDown();

    level.SetUp(120.0f, {3.0f, 4.0f}, 1.25f);
    EXPECT_EQ(level.spawner, first);
    for (const auto& pool : first->_notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            EXPECT_TRUE(copies.count(copy));
        }
    }
    EXPECT_EQ(level.runtime.Scenes().GetActiveScene().ObjectCount(), objects);
    // SetUp passes 2 / speed as the anticipation: 2 / 1.25 = 1.6 seconds.
    EXPECT_FLOAT_EQ(level.detector->_anticipationTime, 1.6f);
    EXPECT_EQ(level.detector->_song, level.song);
    EXPECT_EQ(level.detector->_onsets.size(), 2u);
    // A count of 2 here would mean that the first level's subscriptions survived and each event
    // would be handled twice.
    EXPECT_EQ(level.spawner->OnNoteSpawned.HandlerCount(), 1u);
    EXPECT_EQ(level.spawner->OnNoteDestroyed.HandlerCount(), 1u);
    EXPECT_EQ(level.detector->OnNoteDetected.HandlerCount(), 1u);
}

TEST_F(NotesControllerTest, ATappedNoteIsRelayedOnceAndOnlyWhileItIsOut) {
    level.SetUp(180.0f, {});
    SongNote& note = Launch();
    note.Hitted();
    EXPECT_EQ(relays, 1);
    note.Hitted();  // back in its pool: nobody listens any more
    EXPECT_EQ(relays, 1);
}

TEST_F(NotesControllerTest, AfterATearDownTheNextLevelRelaysEachTapOnce) {
    level.SetUp(180.0f, {});
    level.controller->HandleLevelFinished();
    level.TearDown();
    level.SetUp(180.0f, {});
    // A relay left over from the first level would make this 10 instead of 5.
    for (int i = 0; i < 5; ++i) {
        Launch().Hitted();
    }
    EXPECT_EQ(relays, 5);
}

class TutorialTest : public NotesControllerTest {
protected:
    TutorialTest() {
        level.SetUp(180.0f, {});
        // Connected before the tutorial starts, so an end raised at any later point is counted.
        endedCount = level.spawner->OnTutorialEnded.Connect([this] { ++ended; });
        level.controller->HandleStartTutorial(*level.hitArea);
    }
    [[nodiscard]] SongNote& TheTutorialNote() {
        std::vector<SongNote*> out = level.NotesOut();
        EXPECT_EQ(out.size(), 1u);
        return *out.at(0);
    }
    int ended = 0;
    engine::ScopedConnection endedCount;
};

TEST_F(TutorialTest, TheTutorialNoteFallsOnRailTwoAndTakesTwoSeconds) {
    SongNote& note = TheTutorialNote();
    EXPECT_EQ(note._id, 2);
    EXPECT_NE(dynamic_cast<gameplay::NurtureNote*>(&note), nullptr);
    const engine::Vector3 spawn = level.spawner->GetSpawnPosForRail(2);
    EXPECT_EQ(note.GetTransform().Position(), spawn);
    // 120 frames of 1/60 s are the 2 seconds of the fall, which puts the note on the band's centre
    // line.
    level.Frames(120);
    EXPECT_NEAR(note.GetTransform().Position().y, notes_test::kHitAreaY, 1e-4f);
}

TEST_F(TutorialTest, ATooEarlyTapOrAMissRelaunchesAtOnceAndAHitEndsTheTutorial) {
    TheTutorialNote().Hitted();  // above the band
    // May be the same copy as the first note, so the test looks at its rail and position and not
    // at its address.
    SongNote& second = TheTutorialNote();
    EXPECT_EQ(second._id, 2);
    EXPECT_EQ(second.GetTransform().Position(), level.spawner->GetSpawnPosForRail(2));
    EXPECT_EQ(second.OnNoteHit.HandlerCount(), 1u);  // the relay only, even if the copy is reused

    int misses = 0;
    engine::ScopedConnection missed =
        level.hitArea->OnNoteMissed.Connect([&](SongNote&) { ++misses; });
    // Stops in the very frame of the miss, so the relaunched note has not fallen yet and its
    // height can be compared exactly. The limit of 300 frames is 5 seconds, against 2 to reach the
    // centre line.
    for (int frame = 0; frame < 300 && misses == 0; ++frame) {
        level.Frames(1);  // falls through the band untapped
    }
    ASSERT_EQ(misses, 1);
    SongNote& third = TheTutorialNote();
    EXPECT_EQ(third.GetTransform().Position().y, level.spawner->GetSpawnPosForRail(2).y);
    EXPECT_EQ(ended, 0);

    level.Frames(120);  // on the centre line
    third.Hitted();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(level.NotesOut().empty());
    EXPECT_EQ(third.OnNoteHit.HandlerCount(), 0u);
    level.controller->HandleEndTutorial(*level.hitArea);
    // The test's own miss handler has to go first, or the count of zero below would fail because
    // of it.
    missed.Release();
    EXPECT_EQ(level.hitArea->OnNoteHit.HandlerCount(), 0u);
    EXPECT_EQ(level.hitArea->OnNoteFailedHit.HandlerCount(), 0u);
    EXPECT_EQ(level.hitArea->OnNoteMissed.HandlerCount(), 0u);
}

TEST_F(TutorialTest, ARecycledCopyKeepsExactlyOneRelay) {
    // Recycle until the pool hands out the very copy it just took back.
    for (int i = 0; i < 200; ++i) {
        SongNote& before = TheTutorialNote();
        before.Hitted();
        SongNote& after = TheTutorialNote();
        ASSERT_EQ(after.OnNoteHit.HandlerCount(), 1u);
        if (&after == &before) {
            // The early taps of this loop were relayed as well, so the count starts afresh for the
            // one tap that matters.
            relays = 0;
            level.Frames(120);
            after.Hitted();
            EXPECT_EQ(relays, 1);
            EXPECT_EQ(ended, 1);
            return;
        }
    }
    FAIL() << "the pool never reused a copy";
}

}  // namespace
