/*
 * Exercises a single falling note: its starting values, its launch, its pause and its two events.
 * Initialize assigns the id and sets a downward velocity on the rigid body, Pause and UnPause
 * clear and restore that velocity, and the runtime's physics step turns it into movement.
 */
#include "gameplay/notes/SongNote.h"

#include <gtest/gtest.h>

#include <vector>

#include "NotesScene.h"

namespace {

class SongNoteTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    // Built in declaration order: the object needs the runtime, and note and body are looked up on
    // the object.
    engine::GameObject& object =
        runtime.Instantiate(notes_test::NotePrefab<gameplay::WaterNote>("Water"));
    gameplay::SongNote& note = *object.GetComponent<gameplay::SongNote>();
    engine::Rigidbody& body = *object.GetComponent<engine::Rigidbody>();
};

TEST_F(SongNoteTest, StartsUnassignedWithFullDamage) {
    EXPECT_EQ(note._id, -1);
    EXPECT_EQ(note._damage, 100);
    EXPECT_EQ(note._rb, &body);
}

TEST_F(SongNoteTest, PauseFreezesAndUnpauseRestoresTheLaunchVelocityEvenAfterTwoPauses) {
    note.Initialize(1, 4.0f);
    EXPECT_EQ(note._id, 1);
    EXPECT_EQ(body.velocity, (engine::Vector3{0, -4, 0}));
    EXPECT_EQ(note._speedOnPause, (engine::Vector3{0, -4, 0}));
    note.Pause();
    EXPECT_EQ(body.velocity, engine::Vector3::Zero());
    // The body is already at rest here. If this second pause saved the current velocity, UnPause
    // would restore zero and the note would hang in place.
    note.Pause();
    note.UnPause();
    EXPECT_EQ(body.velocity, (engine::Vector3{0, -4, 0}));
}

TEST_F(SongNoteTest, HitAndMissRaiseTheirOwnEventWithTheNote) {
    std::vector<const char*> calls;
    engine::ScopedConnection hit = note.OnNoteHit.Connect([&](gameplay::SongNote& n) {
        EXPECT_EQ(&n, &note);
        calls.push_back("hit");
    });
    engine::ScopedConnection missed = note.OnNoteMissed.Connect([&](gameplay::SongNote& n) {
        EXPECT_EQ(&n, &note);
        calls.push_back("missed");
    });
    note.Hitted();
    note.Missed();
    EXPECT_EQ(calls, (std::vector<const char*>{"hit", "missed"}));
}

TEST_F(SongNoteTest, FallsAtItsVelocityInThePhysicsStep) {
    object.GetTransform().SetPosition({0, 5, 0});
    note.Initialize(0, 2.5f);
    for (int i = 0; i < 60; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    // Sixty ticks make one second, so the note drops from 5 by 2.5. Added gravity would take it
    // further down and break this value.
    EXPECT_NEAR(object.GetTransform().Position().y, 2.5f, 1e-4f);
}

}  // namespace
