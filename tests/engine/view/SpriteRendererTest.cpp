/*
 * Checks that a sprite's world corners come from its size and its whole transform chain, and that
 * the runtime's sprite list holds it just while its object is active and alive.
 */
#include "engine/view/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

using namespace engine;

TEST(SpriteRenderer, CornersFollowTheTransformAndTheRendererListFollowsActivation) {
    Runtime runtime;
    GameObject& parent = runtime.CreateObject("parent");
    parent.GetTransform().SetLocalScale({2, 1, 1});
    GameObject& child = runtime.CreateObject("note", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 3, 0});
    auto& sprite = child.AddComponent<SpriteRenderer>();
    sprite.size = {1.0f, 0.5f};

    // Corners 0 and 2 are diagonal opposites, lower left and upper right. The centre is at x 2 * 1
    // = 2 and half the width is 2 * 1.0 / 2 = 1.
    auto corners = sprite.WorldCorners();
    EXPECT_NEAR(corners[0].x, 2.0f - 1.0f, 1e-5f);  // parent scale doubles x, size and offset
    EXPECT_NEAR(corners[0].y, 3.0f - 0.25f, 1e-5f);
    EXPECT_NEAR(corners[2].x, 2.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(corners[2].y, 3.0f + 0.25f, 1e-5f);

    // A quarter turn about y: the sprite is seen edge on, like a spinning coin.
    child.GetTransform().SetLocalEulerAngles({0, 90, 0});
    corners = sprite.WorldCorners();
    EXPECT_NEAR(corners[0].x, corners[2].x, 1e-4f);

    // Fetches the list anew on each call and looks for this sprite by address, so it must not be
    // used once the sprite is destroyed.
    auto listed = [&] {
        const auto& all = runtime.Sprites();
        return std::find(all.begin(), all.end(), &sprite) != all.end();
    };
    EXPECT_TRUE(listed());
    // Deactivating the parent is enough to unlist the child's sprite, with no tick in between.
    parent.SetActive(false);
    EXPECT_FALSE(listed());
    parent.SetActive(true);
    EXPECT_TRUE(listed());
    runtime.Destroy(child);
    runtime.Tick(0.016f);
    EXPECT_TRUE(runtime.Sprites().empty());
}
