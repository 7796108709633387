/*
 * Follows notes from an onset to their end: launch on a free rail, fall towards the hit area, then
 * a tap, a miss, a pause or a lost level. Onsets are handed straight to the spawner and the rails
 * are blocked by hand, so each test decides where and when a note starts. Several tests record the
 * order of events and whether the note was still shown, because a copy must be back in its pool
 * before listeners hear about the hit or miss. Frames are run only where a note has to move.
 */
#include "gameplay/notes/NotesSpawner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NotesLevel.h"

namespace {

using gameplay::OnsetInfo;
using gameplay::SongNote;
using notes_test::NotesLevel;

// With the song's current time at 0, the time to sound is also the time left, which is what the
// spawner divides the height by.
OnsetInfo OnsetIn(float secondsLeft) {
    return OnsetInfo(gameplay::Onset{10.0f}, 0.0f, 10.0f, secondsLeft);
}

class NotesSpawnerTest : public ::testing::Test {
protected:
    // Leaves only `rail` free, so the next onset's note goes there.
    void OnlyRail(int rail) {
        // Rails blocked by an earlier call are freed first; otherwise a second call could leave no
        // rail at all.
        level.rails->ResetRails();
        for (int r = 0; r < 3; ++r) {
            if (r != rail) {
                level.rails->SetRailNotAvaiable(r);
            }
        }
    }

    NotesLevel level;
    // The comma runs SetUp before the pointer is read, as level.spawner is null until then. The
    // level has no onsets, so notes come only from the tests.
    gameplay::NotesSpawner& spawner = (level.SetUp(180.0f, {}), *level.spawner);
};

TEST_F(NotesSpawnerTest, SpawnRowIsTheTopEdgeWithRailsAtTwentyFiftyAndEightyPercent) {
    // Half the picture's height at the playfield: 10 * tan(30°) = 5.77 units. The portrait ratio
    // makes half the width 5.77 * 1080 / 1920 = 3.25.
    const float halfHeight = notes_test::kCameraDistance * std::tan(30.0f * engine::kDegToRad);
    const float halfWidth = halfHeight * 1080.0f / 1920.0f;
    EXPECT_NEAR(spawner._spawnPoint.x, 0.0f, 1e-4f);
    EXPECT_NEAR(spawner._spawnPoint.y, halfHeight, 1e-4f);
    EXPECT_NEAR(spawner._spawnPoint.z, 0.0f, 1e-6f);
    // Neighbouring rails are 30% of the width apart, from 20 to 50 to 80 percent: 6.5 * 0.3 = 1.95
    // units.
    EXPECT_NEAR(spawner._railOffset, 2.0f * halfWidth * 0.3f, 1e-4f);
    // The spawn zone moved to the spawn point.
    EXPECT_EQ(level.controllerObject.GetTransform().Position(), spawner._spawnPoint);
    ASSERT_EQ(spawner._notesPools.size(), 3u);
    for (const gameplay::ObjectPooling& pool : spawner._notesPools) {
        EXPECT_EQ(pool.Objects().size(), 15u);
    }
}

TEST_F(NotesSpawnerTest, VelocityCoversTheHeightInTheTimeLeft) {
    struct Case {
        float above, seconds, velocity;
    };
    for (Case c : {Case{10, 2.0f, 5.0f}, Case{6, 1.5f, 4.0f}, Case{3, 3.0f, 1.0f}}) {
        // The two points differ in x by 5 as well, which must not count: only the height matters,
        // as in 10 / 2 = 5.
        EXPECT_FLOAT_EQ(spawner.CalculateVelocityForNote({0, c.above + 1, 0}, {5, 1, 0}, c.seconds),
                        c.velocity);
    }
    // The plain average would be 3.33, so this also shows the upper limit of 3.
    EXPECT_FLOAT_EQ(spawner.GetAverageSpeed(), 3.0f);  // (5 + 4 + 1) / 3, clamped
}

TEST_F(NotesSpawnerTest, ANoteStartsOnItsRailWithTheRailsKindAndId) {
    const engine::Vector3 spawn = spawner._spawnPoint;
    const float offset = spawner._railOffset;
    for (int rail = 0; rail < 3; ++rail) {
        OnlyRail(rail);
        std::vector<SongNote*> spawned;
        // Connected anew for each rail and released at the end of the round, together with the
        // vector it fills.
        engine::ScopedConnection c =
            spawner.OnNoteSpawned.Connect([&](SongNote& n) { spawned.push_back(&n); });
        spawner.OnNoteDetected(OnsetIn(2.0f));
        ASSERT_EQ(spawned.size(), 1u);
        SongNote& note = *spawned[0];
        EXPECT_EQ(note._id, rail);
        EXPECT_EQ(note.GetGameObject().Parent(), &level.controllerObject);
        // The copy has to come from the pool with the rail's own index, which is what ties a rail
        // to one kind of note.
        const auto& copies = spawner._notesPools[static_cast<std::size_t>(rail)].Objects();
        EXPECT_NE(std::find(copies.begin(), copies.end(), &note.GetGameObject()), copies.end());
        const engine::Vector3 at = note.GetTransform().Position();
        // rail - 1 gives -1, 0 and 1, so the middle rail lies on the spawn point itself.
        EXPECT_NEAR(at.x, spawn.x + offset * static_cast<float>(rail - 1), 1e-5f);
        EXPECT_FLOAT_EQ(at.y, spawn.y);
        // Negative because notes fall: the distance from the spawn row to the band's centre,
        // covered in 2 seconds.
        EXPECT_FLOAT_EQ(note._rb->velocity.y, -(spawn.y - notes_test::kHitAreaY) / 2.0f);
    }
    // NotesOut goes through the pools in rail order, so the first entry is the note of rail 0.
    EXPECT_NE(dynamic_cast<gameplay::SunNote*>(level.NotesOut()[0]), nullptr);
}

TEST_F(NotesSpawnerTest, WithEveryRailTakenTheOnsetGetsNoNote) {
    for (int r = 0; r < 3; ++r) {
        level.rails->SetRailNotAvaiable(r);
    }
    int spawned = 0;
    engine::ScopedConnection c = spawner.OnNoteSpawned.Connect([&](SongNote&) { ++spawned; });
    spawner.OnNoteDetected(OnsetIn(2.0f));
    EXPECT_EQ(spawned, 0);
    EXPECT_TRUE(level.NotesOut().empty());
}

TEST_F(NotesSpawnerTest, AnEmptyPoolGivesNoNote) {
    // No frame runs in between, so none of the 15 copies can return and the pool of rail 1 is used
    // up.
    for (int i = 0; i < 15; ++i) {
        OnlyRail(1);
        spawner.OnNoteDetected(OnsetIn(2.0f));
    }
    ASSERT_EQ(level.NotesOut().size(), 15u);
    int spawned = 0;
    engine::ScopedConnection c = spawner.OnNoteSpawned.Connect([&](SongNote&) { ++spawned; });
    // The rail is free again, so only the empty pool can be the reason that no note appears.
    OnlyRail(1);
    spawner.OnNoteDetected(OnsetIn(2.0f));
    EXPECT_EQ(spawned, 0);
}

TEST_F(NotesSpawnerTest, ATappedNoteIsBackInItsPoolBeforeTheHitIsRelayedAndJudged) {
    OnlyRail(0);
    spawner.OnNoteDetected(OnsetIn(2.0f));
    SongNote& note = *level.NotesOut()[0];
    std::vector<std::string> calls;
    // Both handlers write to the same list, which captures the order of the two events as well as
    // the state of the copy at each.
    engine::ScopedConnection destroyed = spawner.OnNoteDestroyed.Connect([&](SongNote& n) {
        calls.push_back(n.GetGameObject().ActiveSelf() ? "destroyed shown" : "destroyed hidden");
    });
    int relays = 0;
    engine::ScopedConnection relayed =
        level.controller->OnNoteHit.Connect([&](SongNote&) { ++relays; });
    engine::ScopedConnection failed = level.hitArea->OnNoteFailedHit.Connect([&](SongNote& n) {
        calls.push_back(n.GetGameObject().ActiveSelf() ? "failed shown" : "failed hidden");
    });
    note.Hitted();  // far above the band: a failed hit
    EXPECT_EQ(calls, (std::vector<std::string>{"destroyed hidden", "failed hidden"}));
    EXPECT_EQ(relays, 1);
    // A copy back in its pool keeps no handlers, or its next launch would add a second set and
    // report one tap twice.
    EXPECT_EQ(note.OnNoteHit.HandlerCount(), 0u);
    EXPECT_EQ(note.OnNoteMissed.HandlerCount(), 0u);
}

TEST_F(NotesSpawnerTest, ANoteTappedOnItsOnsetIsJudgedAtTheCentreLineFromItsPool) {
    OnlyRail(2);
    spawner.OnNoteDetected(OnsetIn(2.0f));
    SongNote& note = *level.NotesOut()[0];
    level.Frames(120);  // 2 s: the onset sounds now
    std::vector<gameplay::HitInfo> hits;
    bool hiddenWhenJudged = false;
    engine::ScopedConnection scored =
        level.hitArea->OnNoteHit.Connect([&](const gameplay::HitInfo& hit) {
            hits.push_back(hit);
            // Read inside the handler, since a check after the tap could not tell whether the copy
            // was hidden before or after the judging.
            hiddenWhenJudged = !hit.note->GetGameObject().ActiveSelf();
        });
    note.Hitted();
    ASSERT_EQ(hits.size(), 1u);
    // The pointer still holds after the tap because a pooled copy is hidden and not destroyed.
    EXPECT_EQ(hits[0].note, &note);
    EXPECT_NEAR(hits[0].howGoodWasHit, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hits[0].reward, 1.0f);
    EXPECT_TRUE(hiddenWhenJudged);
    int misses = 0;
    engine::ScopedConnection missed =
        level.hitArea->OnNoteMissed.Connect([&](SongNote&) { ++misses; });
    level.Frames(60);  // a hidden copy leaves the band silently: no miss follows
    EXPECT_EQ(misses, 0);
}

TEST_F(NotesSpawnerTest, AMissedNoteIsHiddenBeforeTheHitAreaReportsTheMiss) {
    OnlyRail(1);
    spawner.OnNoteDetected(OnsetIn(1.0f));
    SongNote& note = *level.NotesOut()[0];
    std::vector<std::string> calls;
    engine::ScopedConnection destroyed =
        spawner.OnNoteDestroyed.Connect([&](SongNote&) { calls.push_back("destroyed"); });
    engine::ScopedConnection missed = level.hitArea->OnNoteMissed.Connect([&](SongNote& n) {
        calls.push_back(n.GetGameObject().ActiveSelf() ? "missed shown" : "missed hidden");
    });
    // The note needs 60 frames to reach the centre line; the other 30 carry it well below the
    // band, whose lower edge is half a unit further down.
    level.Frames(90);
    EXPECT_EQ(calls, (std::vector<std::string>{"destroyed", "missed hidden"}));
    EXPECT_FALSE(note.GetGameObject().ActiveSelf());
}

TEST_F(NotesSpawnerTest, UnpauseResumesShownNotesAtTheirLaunchVelocityAndLeavesHiddenOnesAtRest) {
    std::vector<float> launched;
    for (int rail = 0; rail < 3; ++rail) {
        OnlyRail(rail);
        // Times of 1, 2 and 3 seconds give three different velocities, so resuming them all at one
        // common speed would be noticed.
        spawner.OnNoteDetected(OnsetIn(1.0f + static_cast<float>(rail)));
    }
    for (SongNote* note : level.NotesOut()) {
        launched.push_back(note->_rb->velocity.y);
    }
    spawner.HandleLevelPaused();
    for (SongNote* note : level.NotesOut()) {
        EXPECT_EQ(note->_rb->velocity, engine::Vector3::Zero());
    }
    // Compared exactly below: a note at rest must not drift at all during the ten frames.
    const float heldY = level.NotesOut()[0]->GetTransform().Position().y;
    level.Frames(10);
    EXPECT_EQ(level.NotesOut()[0]->GetTransform().Position().y, heldY);
    spawner.HandleLevelUnpaused();
    std::vector<float> resumed;
    for (SongNote* note : level.NotesOut()) {
        resumed.push_back(note->_rb->velocity.y);
    }
    // Both lists were taken in pool order while the same notes were out, so they can be compared
    // entry by entry.
    EXPECT_EQ(resumed, launched);
    for (const gameplay::ObjectPooling& pool : spawner._notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            // The other copies never got a launch in this test, and unpausing must not set them
            // moving inside their pools.
            if (!copy->ActiveSelf()) {
                EXPECT_EQ(copy->GetComponent<engine::Rigidbody>()->velocity,
                          engine::Vector3::Zero());
            }
        }
    }
}

TEST_F(NotesSpawnerTest, ALostLevelClearsThePlayfieldAndSpawnsNothingUntilAContinue) {
    for (int i = 0; i < 5; ++i) {
        OnlyRail(i % 3);
        spawner.OnNoteDetected(OnsetIn(2.0f));
    }
    // Takes a rail on purpose, so that the rail state after the loss proves a reset and not just
    // rails that were free anyway.
    level.rails->SetRailNotAvaiable(1);
    ASSERT_EQ(level.NotesOut().size(), 5u);
    int destroyed = 0;
    engine::ScopedConnection c = spawner.OnNoteDestroyed.Connect([&](SongNote&) { ++destroyed; });
    level.controller->HandleLevelFinished();
    EXPECT_EQ(destroyed, 5);
    EXPECT_TRUE(level.NotesOut().empty());
    EXPECT_EQ(level.rails->ToString(), "True/True/True/");
    EXPECT_FLOAT_EQ(spawner.GetAverageSpeed(), 2.0f);
    // The loss cuts the spawner off from the detector, so onsets found afterwards launch nothing.
    // Continuing connects it again, exactly once.
    EXPECT_EQ(level.detector->OnNoteDetected.HandlerCount(), 0u);
    level.controller->HandleLevelContinue();
    EXPECT_EQ(level.detector->OnNoteDetected.HandlerCount(), 1u);
}

TEST_F(NotesSpawnerTest, AfterTheBandMovesUpNotesAimAtTheNewHeightAndArriveOnTime) {
    OnlyRail(0);
    spawner.OnNoteDetected(OnsetIn(2.0f));
    SongNote& before = *level.NotesOut()[0];
    const float oldVelocity = before._rb->velocity.y;
    // Moving the band does not by itself tell the notes; the controller's handler is called next,
    // once the new position can be read.
    level.hitArea->SetNewHitArea(gameplay::HitAreaInfo({0, notes_test::kHitAreaY + 1.0f, 0},
                                                       {6, notes_test::kBandHeight, 1}));
    level.controller->HandleHitAreaMoved(*level.hitArea);
    OnlyRail(2);
    std::vector<SongNote*> spawned;
    engine::ScopedConnection c =
        spawner.OnNoteSpawned.Connect([&](SongNote& n) { spawned.push_back(&n); });
    // From 5.77 down to -2 instead of -3 is 7.77 units in 2 seconds, so the velocity goes from
    // -4.39 to -3.89.
    spawner.OnNoteDetected(OnsetIn(2.0f));
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_FLOAT_EQ(spawned[0]->_rb->velocity.y, oldVelocity + 0.5f);  // 1 unit less in 2 s
    // The note in flight, 2 s from its onset too, is aimed again: it would pass under the band.
    EXPECT_FLOAT_EQ(before._rb->velocity.y, oldVelocity + 0.5f);
}

}  // namespace
