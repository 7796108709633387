/*
 * Exercises a pool that clones a note prefab a fixed number of times under one parent and lends
 * the copies out by switching them active and inactive. The fixture calls Spawn before each test
 * body, so a test starts with four inactive copies. Tests then draw with GetObject, give back with
 * ReturnObject or ReturnAllObjects, and read ActiveSelf to tell a lent copy from a free one.
 */
#include "gameplay/notes/ObjectPooling.h"

#include <gtest/gtest.h>

#include <set>

#include "NotesScene.h"

namespace {

using gameplay::ObjectPooling;

class ObjectPoolingTest : public ::testing::Test {
protected:
    // The parent is moved off zero so the position check can tell a copy left at zero from one
    // that took over the parent's position.
    ObjectPoolingTest() {
        parent.GetTransform().SetPosition({1, 2, 3});
        pool.Spawn();
    }
    // Declaration order matters here: parent is created by runtime, and pool is built with parent.
    engine::Runtime runtime;
    engine::GameObject& parent = runtime.CreateObject("NotesController");
    ObjectPooling pool{notes_test::NotePrefab<gameplay::SunNote>("Sun"), 4, parent};
};

TEST_F(ObjectPoolingTest, SpawnMakesHiddenCopiesAtTheOriginUnderTheParent) {
    ASSERT_EQ(pool.Objects().size(), 4u);
    for (engine::GameObject* copy : pool.Objects()) {
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->Parent(), &parent);
        EXPECT_EQ(copy->GetTransform().Position(), engine::Vector3::Zero());
        EXPECT_NE(ObjectPooling::GetComponent<gameplay::SunNote>(*copy), nullptr);
    }
}

TEST_F(ObjectPoolingTest, HandsOutEveryFreeCopyOnceThenNone) {
    std::set<engine::GameObject*> taken;
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* copy = pool.GetObject();
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->ActiveSelf());
        taken.insert(copy);
    }
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_EQ(pool.GetObject(), nullptr);
    for (engine::GameObject* copy : pool.Objects()) {
        EXPECT_TRUE(copy->ActiveSelf());
    }
}

// Each copy goes back before the next draw, so all four are free every time. With an even draw,
// the chance that 200 draws miss one of them is far below one in a billion.
TEST_F(ObjectPoolingTest, DrawsAmongTheFreeCopiesNotJustTheFirst) {
    std::set<engine::GameObject*> seen;
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* copy = pool.GetObject();
        seen.insert(copy);
        pool.ReturnObject(*copy);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(ObjectPoolingTest, ReturningAFreeOrForeignObjectChangesNothing) {
    engine::GameObject* copy = pool.GetObject();
    engine::GameObject& stranger = runtime.CreateObject("stranger");
    pool.ReturnObject(stranger);
    EXPECT_TRUE(stranger.ActiveSelf());
    EXPECT_TRUE(copy->ActiveSelf());
    pool.ReturnObject(*copy);
    EXPECT_FALSE(copy->ActiveSelf());
    pool.ReturnObject(*copy);
    EXPECT_FALSE(copy->ActiveSelf());
}

TEST_F(ObjectPoolingTest, SomeObjectsAreFreeCopiesInPoolOrderLeftFree) {
    engine::GameObject* used = pool.GetObject();
    // The requested count is an upper limit: with one of four copies lent out, asking for 5 gives
    // 3.
    std::vector<engine::GameObject*> some = pool.GetSomeObjects(5);
    ASSERT_EQ(some.size(), 3u);
    std::vector<engine::GameObject*> expected;
    for (engine::GameObject* copy : pool.Objects()) {
        if (copy != used) {
            expected.push_back(copy);
        }
    }
    EXPECT_EQ(some, expected);
    for (engine::GameObject* copy : some) {
        EXPECT_FALSE(copy->ActiveSelf());
    }
    // The call above left its three copies inactive, so they can be picked again and a request for
    // two is filled.
    EXPECT_EQ(pool.GetSomeObjects(2).size(), 2u);
    pool.ReturnAllObjects();
    for (engine::GameObject* copy : pool.Objects()) {
        EXPECT_FALSE(copy->ActiveSelf());
    }
}

}  // namespace
