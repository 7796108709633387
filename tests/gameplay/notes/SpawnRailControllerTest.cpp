/*
 * Exercises the bookkeeping of three rails: marking them taken or free, drawing a free one at
 * random, and a trigger zone that takes a rail while a note or gem is inside. The flag tests call
 * the controller directly, while the zone tests put an object with a collider and a rigid body in
 * the zone and let runtime ticks report the contact. Results are read through ToString, which
 * prints one flag per rail in index order, True meaning free.
 */
#include "gameplay/notes/SpawnRailController.h"

#include <gtest/gtest.h>

#include "NotesScene.h"
#include "engine/core/Log.h"
#include "gameplay/gems/Gem.h"

namespace {

using gameplay::SpawnRailController;

class SpawnRailControllerTest : public ::testing::Test {
protected:
    // The members are set up before this body runs, so the collider joins an object that already
    // carries the controller. The box is 6 wide and 1 high, reaching 0.5 above and below its
    // centre.
    SpawnRailControllerTest() {
        auto& box = zone.AddComponent<engine::BoxCollider>();
        box.size = {6, 1, 1};
        box.isTrigger = true;
    }
    engine::Runtime runtime;
    engine::GameObject& zone = runtime.CreateObject("NotesController");
    SpawnRailController& rails = zone.AddComponent<SpawnRailController>();
};

TEST_F(SpawnRailControllerTest, AllTakenAnswersNoRail) {
    for (int r = 0; r < 3; ++r) {
        rails.SetRailNotAvaiable(r);
    }
    EXPECT_TRUE(rails.AreAllRailsOcuppied());
    gameplay::RailAvaiableInfo info = rails.GetRandomRailAvaiable();
    EXPECT_FALSE(info._isAvaiable);
    EXPECT_EQ(info._rail, -1);
    EXPECT_EQ(rails.ToString(), "False/False/False/");
    rails.ResetRails();
    EXPECT_EQ(rails.ToString(), "True/True/True/");
}

TEST_F(SpawnRailControllerTest, TheOnlyFreeRailIsAlwaysTheAnswer) {
    // Twenty draws per free rail make luck negligible: a pick that ignored the flags would hit the
    // right rail in all twenty about once in 3.5 billion tries.
    for (int free = 0; free < 3; ++free) {
        rails.ResetRails();
        for (int r = 0; r < 3; ++r) {
            if (r != free) {
                rails.SetRailNotAvaiable(r);
            }
        }
        for (int i = 0; i < 20; ++i) {
            gameplay::RailAvaiableInfo info = rails.GetRandomRailAvaiable();
            EXPECT_TRUE(info._isAvaiable);
            EXPECT_EQ(info._rail, free);
        }
    }
}

TEST_F(SpawnRailControllerTest, ANegativeGuardMakesTheFirstDrawFinalAndUnusable) {
    // All three rails are free in this test, so the unavailable answer comes from the try limit
    // alone.
    rails._maxTrys = -1;
    EXPECT_FALSE(rails.GetRandomRailAvaiable()._isAvaiable);
}

TEST_F(SpawnRailControllerTest, ANoteInTheZoneTakesItsRailUntilItLeaves) {
    engine::LogCapture log;
    engine::GameObject& noteObject =
        runtime.Instantiate(notes_test::NotePrefab<gameplay::NurtureNote>("Nurture"));
    auto& note = *noteObject.GetComponent<gameplay::SongNote>();
    noteObject.GetTransform().SetPosition({2, 0.2f, 0});
    note.Initialize(2, 3.0f);
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(rails.ToString(), "True/True/False/");
    // The note falls 3 units per second, so after 31 ticks in total it is at 0.2 - 31 * 3 / 60 =
    // -1.35, below the zone.
    for (int i = 0; i < 30; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(rails.ToString(), "True/True/True/");
    // One match over all 31 ticks: logging the flags on each frame would fail here.
    EXPECT_EQ(log.Count("True/True/True/"), 1);
}

TEST_F(SpawnRailControllerTest, AGemInTheZoneTakesItsRailToo) {
    engine::LogCapture log;
    engine::GameObject& gemObject = runtime.Instantiate(
        engine::Prefab{"Gem", [](engine::GameObject& root) {
                           root.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
                           root.AddComponent<engine::Rigidbody>();
                           root.AddComponent<gameplay::Gem>();
                       }});
    gemObject.GetTransform().SetPosition({-2, 0.2f, 0});
    // The last argument is the rail, which is why the first flag turns False below.
    gemObject.GetComponent<gameplay::Gem>()->Initialize(10.0f, 3.0f, 0);
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(rails.ToString(), "False/True/True/");
    for (int i = 0; i < 30; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(rails.ToString(), "True/True/True/");
}

TEST_F(SpawnRailControllerTest, ObjectsWithoutARailLeaveTheFlagsAlone) {
    // Its id of -1 is no valid rail index, so the controller must not use it to set a flag. The
    // second object has neither a note nor a gem to take a rail from.
    engine::GameObject& unassigned =
        runtime.Instantiate(notes_test::NotePrefab<gameplay::SunNote>("Sun"));  // _id -1
    engine::GameObject& plain = runtime.CreateObject("plain");
    plain.AddComponent<engine::BoxCollider>();
    plain.AddComponent<engine::Rigidbody>();
    unassigned.GetTransform().SetPosition({0, 0, 0});
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(rails.ToString(), "True/True/True/");
}

TEST_F(SpawnRailControllerTest, FitToScreenMovesTheZoneToTheSpawnPoint) {
    rails.FitPositionToScreen({0.5f, 7.0f, 0});
    EXPECT_EQ(zone.GetTransform().Position(), (engine::Vector3{0.5f, 7.0f, 0}));
}

}  // namespace
