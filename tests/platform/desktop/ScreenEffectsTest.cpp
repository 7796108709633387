#include "platform/desktop/ScreenEffects.h"

#include <gtest/gtest.h>

using platform::desktop::ScreenEffects;

TEST(ScreenEffects, ReducedMotionStopsShakesAndFlashesAndLetsThemBackWhenOff) {
    ScreenEffects effects;
    effects.Shake();
    effects.FlashEdges();
    effects.Advance(0.01f);
    EXPECT_TRUE(effects.IsShaking());
    EXPECT_GT(effects.EdgeAlpha(), 0.0f);

    effects.SetReducedMotion(true);  // one under way stops at once
    EXPECT_FALSE(effects.IsShaking());
    EXPECT_EQ(effects.EdgeAlpha(), 0.0f);
    EXPECT_EQ(effects.ShakeOffset(1080.0f), (engine::Vector2{}));
    effects.Shake();
    effects.FlashEdges();
    EXPECT_FALSE(effects.IsShaking());
    EXPECT_EQ(effects.EdgeAlpha(), 0.0f);

    effects.SetReducedMotion(false);
    effects.Shake();
    EXPECT_TRUE(effects.IsShaking());
}
