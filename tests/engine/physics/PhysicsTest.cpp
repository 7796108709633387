/*
 * Ticks a runtime holding box objects and checks trigger contacts, body movement and raycasts. The
 * fixture gives each box a collider, an optional body and a logger. All loggers write to one list,
 * so a test can compare the order of callbacks across objects as well as their number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

// Writes the receiver's name first, then + for enter or - for exit, then the other object:
// \"band+note\" means band was told that note came in.
class ContactLog : public Component {
public:
    ContactLog(GameObject& owner, std::vector<std::string>* log) : Component(owner), _log(log) {}
    void OnTriggerEnter(BoxCollider& other) override {
        _log->push_back(GetGameObject().Name() + "+" + other.GetGameObject().Name());
    }
    void OnTriggerExit(BoxCollider& other) override {
        _log->push_back(GetGameObject().Name() + "-" + other.GetGameObject().Name());
    }

private:
    // Borrowed from the fixture and shared by all its boxes.
    std::vector<std::string>* _log;
};

class PhysicsTest : public ::testing::Test {
protected:
    GameObject& MakeBox(const std::string& name, Vector3 position, bool trigger, bool body) {
        GameObject& o = runtime.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.AddComponent<BoxCollider>().isTrigger = trigger;
        if (body) {
            o.AddComponent<Rigidbody>();
        }
        o.AddComponent<ContactLog>(&log);
        return o;
    }
    Runtime runtime;
    std::vector<std::string> log;
};

// The note falls for 60 * 1/60 = 1 s at 10 units/s, from y = 3 to -7, right through the band. The
// overlap lasts many frames, yet each object logs one enter and one exit.
TEST_F(PhysicsTest, ContactsBeginAndEndOnceForBothObjects) {
    MakeBox("band", {0, 0, 0}, true, false);
    GameObject& note = MakeBox("note", {0, 3, 0}, false, true);
    note.GetComponent<Rigidbody>()->velocity = {0, -10, 0};
    for (int i = 0; i < 60; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"band+note", "note+band", "band-note", "note-band"}));
    EXPECT_NEAR(note.GetTransform().Position().y, -7.0f, 1e-3f);
}

TEST_F(PhysicsTest, DeactivationDropsContactsSilentlyAndReactivationStartsFresh) {
    MakeBox("band", {0, 0, 0}, true, false);
    GameObject& note = MakeBox("note", {0, 0, 0}, false, true);
    runtime.Tick(0.016f);
    ASSERT_EQ(log.size(), 2u);
    note.SetActive(false);
    runtime.Tick(0.016f);
    EXPECT_EQ(log.size(), 2u);  // no exit
    // The contact was forgotten on deactivation, so the same overlap counts as new and both enters
    // come again.
    note.SetActive(true);
    runtime.Tick(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"band+note", "note+band", "band+note", "note+band"}));
}

// The boxes overlap completely and one is a trigger, but a pair in which neither has a Rigidbody
// reports nothing.
TEST_F(PhysicsTest, NoContactWithoutABody) {
    MakeBox("band", {0, 0, 0}, true, false);
    MakeBox("wall", {0, 0, 0}, false, false);
    runtime.Tick(0.016f);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, LargeFramesAreSplitSoFastBodiesStillMeetThinTriggers) {
    GameObject& band = MakeBox("band", {0, 0, 0}, true, false);
    // Two boxes 0.2 high overlap while their centres are less than 0.2 apart, a window of 0.4
    // units. At 20 units/s a step of 1/60 s moves 0.33 units, so some step lands inside, whereas a
    // single jump from y = 2 to -3 would miss the band.
    band.GetComponent<BoxCollider>()->size = {1, 0.2f, 1};
    GameObject& note = MakeBox("note", {0, 2, 0}, false, true);
    note.GetComponent<BoxCollider>()->size = {1, 0.2f, 1};
    note.GetComponent<Rigidbody>()->velocity = {0, -20, 0};
    runtime.Tick(0.25f);  // 5 units in one frame; steps of at most 1/60 s see the overlap
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(PhysicsTest, RaycastReturnsTheNearestNonTrigger) {
    MakeBox("trigger", {0, 0, 2}, true, false);
    // Made before the near box, so returning the first match in creation order would fail the
    // test.
    MakeBox("far", {0, 0, 10}, false, true);
    MakeBox("near", {0, 0, 5}, false, true);
    RaycastHit hit;
    ASSERT_TRUE(runtime.GetPhysics().Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "near");
    // The box is centred at z = 5 with a half size of 0.5, so its front face is at 4.5.
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_FALSE(runtime.GetPhysics().Raycast({{0, 0, 0}, {0, 1, 0}}, hit));
}

TEST_F(PhysicsTest, AWoundBackRaycastMeetsBodiesWhereTheyStoodInsideTheFrame) {
    GameObject& note = MakeBox("note", {0, 3, 0}, false, true);
    // Kept thin so that the places where the note stands now and stood 0.06 s ago do not overlap.
    note.GetComponent<BoxCollider>()->size = {1, 0.2f, 1};
    note.GetComponent<Rigidbody>()->velocity = {0, -10, 0};
    GameObject& still = MakeBox("still", {3, 0, 0}, false, false);
    GameObject& fixed = MakeBox("kinematic", {-3, 0, 0}, false, true);
    fixed.GetComponent<Rigidbody>()->velocity = {0, -10, 0};
    fixed.GetComponent<Rigidbody>()->isKinematic = true;
    runtime.Tick(0.1f);  // six steps: the note ends at y = 2
    // Shoots along +z from z = -5 at the given x and y, and gives the name of the object hit, or
    // an empty string for a miss.
    const auto cast = [&](float x, float y, double secondsBack) -> std::string {
        RaycastHit hit;
        return runtime.GetPhysics().Raycast({{x, y, -5}, {0, 0, 1}}, hit, 1e30f, secondsBack)
                   ? hit.collider->GetGameObject().Name()
                   : "";
    };
    // 0.06 s back at 10 units/s puts the note at 2 + 0.6 = 2.6. Now it stands at 2.0, so each
    // height is hit at only one of the two times.
    EXPECT_EQ(cast(0, 2.6f, 0.06), "note");
    EXPECT_EQ(cast(0, 2.6f, 0.0), "");
    EXPECT_EQ(cast(0, 2.0f, 0.06), "");
    EXPECT_EQ(cast(3, 0, 0.06), "still");       // no body: it never moved
    EXPECT_EQ(cast(-3, 0, 0.06), "kinematic");  // its velocity did not move it
    (void)still;

    // Re-enabled after the step, a body has not moved yet this frame.
    note.SetActive(false);
    note.SetActive(true);
    // With no stepped velocity there is nothing to wind back, so the cast into the past finds the
    // note at its present height.
    EXPECT_EQ(note.GetComponent<Rigidbody>()->SteppedVelocity(), Vector3{});
    EXPECT_EQ(cast(0, 2.0f, 0.06), "note");
}

}  // namespace
