#include "platform/desktop/ScreenEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using platform::desktop::ScreenEffects;

TEST(ScreenEffects, ReducedMotionStopsShakesAndFlashesAndLetsThemBackWhenOff) {
    ScreenEffects effects;
    effects.Shake();
    effects.FlashEdges();
    effects.Advance(0.01f);
    EXPECT_TRUE(effects.IsShaking());
    EXPECT_GT(effects.EdgeAlpha(1080.0f, 1920.0f), 0.0f);

    effects.SetReducedMotion(true);  // one under way stops at once
    EXPECT_FALSE(effects.IsShaking());
    EXPECT_EQ(effects.EdgeAlpha(1080.0f, 1920.0f), 0.0f);
    EXPECT_EQ(effects.ShakeOffset(1080.0f, 1920.0f), (engine::Vector2{}));
    effects.Shake();
    effects.FlashEdges();
    EXPECT_FALSE(effects.IsShaking());
    EXPECT_EQ(effects.EdgeAlpha(1080.0f, 1920.0f), 0.0f);

    effects.SetReducedMotion(false);
    effects.Shake();
    EXPECT_TRUE(effects.IsShaking());
}

// The largest offset of one shake, and the glow just after a flash, in a window of that size.
struct Felt {
    float shakePx = 0.0f;
    float glow = 0.0f;
};
Felt FeltIn(float width, float height) {
    ScreenEffects effects;
    effects.Shake(0.12f, 0.006f);
    effects.FlashEdges(0.35f);
    Felt felt;
    felt.glow = effects.EdgeAlpha(width, height);
    for (int frame = 0; frame < 20; ++frame) {
        const engine::Vector2 offset = effects.ShakeOffset(width, height);
        felt.shakePx = std::max({felt.shakePx, std::fabs(offset.x), std::fabs(offset.y)});
        effects.Advance(1.0f / 240.0f);
    }
    return felt;
}

// From a phone-sized window up, a shake moves the picture by the same share of its width and
// the glow is whole; smaller windows get less of both, down to a floor that still shows.
TEST(ScreenEffects, ShakesAndFlashesAreScaledDownInSmallWindows) {
    const Felt phone = FeltIn(1080.0f, 1920.0f);
    EXPECT_NEAR(phone.shakePx, 0.006f * 1080.0f, 0.6f);
    EXPECT_FLOAT_EQ(phone.glow, 1.0f);
    struct Case {
        float width, height, strength;
    };
    for (const Case c :
         {Case{720, 1280, 1.0f}, Case{1920, 1080, 1.0f}, Case{540, 960, 0.75f},
          Case{405, 720, 0.5625f}, Case{270, 480, 0.4f}, Case{64, 64, 0.4f}, Case{0, 0, 0.4f}}) {
        const Felt felt = FeltIn(c.width, c.height);
        EXPECT_FLOAT_EQ(felt.glow, c.strength) << c.width << "x" << c.height;
        EXPECT_NEAR(felt.shakePx, phone.shakePx / 1080.0f * c.strength * c.width, 0.3f)
            << c.width << "x" << c.height;
    }
}

// A shake moves the picture by whole pixels, and where it rounds to none it is +0: frames are
// told apart by the offset's bits, and -0 would make a still frame look moved.
TEST(ScreenEffects, AShakeMovesByWholePixelsAndNoneIsPlusZero) {
    ScreenEffects effects;
    effects.Shake(0.12f, 0.006f);
    int zeros = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const engine::Vector2 offset = effects.ShakePixels(1080.0f, 1920.0f);
        for (const float v : {offset.x, offset.y}) {
            EXPECT_EQ(v, std::round(v)) << "frame " << frame;
            if (v == 0.0f) {
                EXPECT_FALSE(std::signbit(v)) << "frame " << frame;
                ++zeros;
            }
        }
        effects.Advance(1.0f / 240.0f);
    }
    EXPECT_GT(zeros, 0);
}
