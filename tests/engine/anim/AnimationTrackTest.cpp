/*
 * Checks how a keyframe track turns a time into a value, and how unusable keys are removed. A
 * table of key lists goes through Sample to fix the step, linear and smooth rules and the results
 * at and beyond the ends. A dense sweep then looks between smooth keys, and the last test sorts a
 * disordered list in place. Track() builds a track from a literal key list and leaves its other
 * fields at their defaults.
 */
#include "engine/anim/AnimationTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace engine;

namespace {

constexpr auto S = KeyInterpolation::Step;
constexpr auto L = KeyInterpolation::Linear;
constexpr auto C = KeyInterpolation::Smooth;

AnimationTrack Track(std::vector<Keyframe> keys) {
    AnimationTrack t;
    t.keys = std::move(keys);
    return t;
}

TEST(AnimationTrackTest, SamplesStepLinearAndSmoothKeys) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Keyframe> keys;
        float time;
        float expected;
    };
    // Smooth between two flat ends is 3u² - 2u³, so u = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    const std::vector<Case> cases = {
        {"step holds the key's value", {{0, 0, S}, {0.5f, 2, S}, {1, 4}}, 0.49f, 0.0f},
        {"step takes the next at its time", {{0, 0, S}, {0.5f, 2, S}, {1, 4}}, 0.5f, 2.0f},
        {"linear", {{0, 0, L}, {1, 4}}, 0.25f, 1.0f},
        {"smooth with flat ends eases in", {{0, 0, C}, {1, 1}}, 0.25f, 0.15625f},
        {"smooth with flat ends is halfway halfway", {{0, 0, C}, {1, 1}}, 0.5f, 0.5f},
        {"smooth passes through its keys", {{0, 0, C}, {0.4f, 3, C}, {1, 1}}, 0.4f, 3.0f},
        {"the segment follows its first key", {{0, 0, S}, {0.5f, 2, L}, {1, 4}}, 0.75f, 3.0f},
        {"before the first key", {{0.2f, 1}, {0.8f, 3}}, 0.0f, 1.0f},
        {"after the last key", {{0.2f, 1}, {0.8f, 3}}, 1.0f, 3.0f},
        {"not a time", {{0.2f, 1}, {0.8f, 3}}, nan, 1.0f},
        {"equal times jump", {{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}, 0.5f, 1.0f},
        {"one key", {{0.3f, 7}}, 0.9f, 7.0f},
        {"no keys", {}, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Track(c.keys).Sample(c.time), c.expected, 1e-5f) << c.what;
    }
}

// A steep rise then a slow one: Catmull-Rom tangents would carry the curve above the last key.
TEST(AnimationTrackTest, SmoothKeysNeverOvershootTheirNeighbours) {
    const AnimationTrack rise = Track({{0, 0, C}, {0.1f, 0.9f, C}, {1, 1}});
    // Symmetric about 0.5, so samples at t and 1 - t must agree.
    const AnimationTrack peak = Track({{0, 0, C}, {0.5f, 1, C}, {1, 0}});
    float previous = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        const float v = rise.Sample(t);
        EXPECT_GE(v, previous - 1e-6f) << t;
        EXPECT_LE(v, 1.0f + 1e-6f) << t;
        previous = v;
        EXPECT_LE(peak.Sample(t), 1.0f + 1e-6f) << t;
        EXPECT_NEAR(peak.Sample(t), peak.Sample(1.0f - t), 1e-5f) << t;
    }
}

TEST(AnimationTrackTest, SortKeysOrdersThemAndDropsOnesThatAreNotNumbers) {
    // NaN in either the time or the value drops the key; the remaining (0, 0) and (1, 4) give 2 at
    // the midpoint.
    AnimationTrack t = Track({{1, 4}, {std::nanf(""), 9}, {0, 0}, {0.5f, std::nanf("")}});
    t.SortKeys();
    ASSERT_EQ(t.keys.size(), 2u);
    EXPECT_FLOAT_EQ(t.keys[0].time, 0.0f);
    EXPECT_FLOAT_EQ(t.Sample(0.5f), 2.0f);
}

}  // namespace
