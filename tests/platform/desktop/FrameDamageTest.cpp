#include "platform/desktop/FrameDamage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::desktop::FrameDamage;
using Layer = FrameDamage::Layer;

constexpr int kWidth = 320;
constexpr int kHeight = 640;

struct Mark {
    Layer layer;
    SDL_Rect bounds;
    std::uint64_t signature;
};

// One frame of marks, drawn over the pixels of the frame `age` frames back; the damage it
// leaves.
void Frame(FrameDamage& damage, const std::vector<Mark>& marks, std::uint64_t whole = 1,
           std::size_t maxRects = 8, int age = 1) {
    damage.Begin(kWidth, kHeight, whole, age);
    for (const Mark& m : marks) {
        damage.Add(m.layer, m.bounds, m.signature);
    }
    damage.Finish(maxRects, 32, 0.7);
}

bool Covers(const FrameDamage& damage, SDL_Rect r) {
    // Every pixel of r lies in one of the rects.
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            bool in = false;
            for (const SDL_Rect& d : damage.Rects()) {
                in = in || (x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h);
            }
            if (!in) {
                return false;
            }
        }
    }
    return true;
}

const std::vector<Mark> kScene{
    {Layer::Sky, {0, 0, kWidth, kHeight}, 7},
    {Layer::World, {40, 40, 30, 30}, 11},
    {Layer::World, {200, 300, 50, 20}, 12},
    {Layer::Ui, {10, 600, 100, 30}, 13},
};

TEST(FrameDamage, TheFirstFrameAndAChangedWholeAreDrawnWholeAndAStillFrameNotAtAll) {
    FrameDamage damage;
    Frame(damage, kScene);
    EXPECT_TRUE(damage.Whole());
    EXPECT_EQ(damage.Area(), std::int64_t{kWidth} * kHeight);
    Frame(damage, kScene);
    EXPECT_FALSE(damage.Whole());
    EXPECT_TRUE(damage.Rects().empty());
    Frame(damage, kScene, 2);  // another size, shake, surface...
    EXPECT_TRUE(damage.Whole());
    Frame(damage, kScene, 2);
    damage.Forget();
    Frame(damage, kScene, 2);
    EXPECT_TRUE(damage.Whole());
}

TEST(FrameDamage, AChangeDamagesWhereTheMarkWasAndWhereItIs) {
    struct Case {
        const char* what;
        std::vector<Mark> next;
        std::vector<SDL_Rect> damaged;
        std::vector<SDL_Rect> kept;
    };
    std::vector<Mark> moved = kScene;
    moved[1].bounds = {100, 100, 30, 30};
    std::vector<Mark> recoloured = kScene;
    recoloured[3].signature = 99;
    std::vector<Mark> gone(kScene.begin(), kScene.end() - 1);
    std::vector<Mark> added = kScene;
    added.push_back({Layer::Particles, {280, 20, 8, 8}, 5});
    const std::vector<Case> cases{
        {"moved", moved, {{40, 40, 30, 30}, {100, 100, 30, 30}}, {{200, 300, 50, 20}}},
        {"recoloured", recoloured, {{10, 600, 100, 30}}, {{40, 40, 30, 30}}},
        {"gone", gone, {{10, 600, 100, 30}}, {{200, 300, 50, 20}}},
        {"added", added, {{280, 20, 8, 8}}, {{40, 40, 30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDamage damage;
        Frame(damage, kScene);
        Frame(damage, kScene);
        Frame(damage, c.next);
        ASSERT_FALSE(damage.Whole());
        for (const SDL_Rect& r : c.damaged) {
            EXPECT_TRUE(Covers(damage, r));
        }
        for (const SDL_Rect& r : c.kept) {
            EXPECT_FALSE(Covers(damage, r));
        }
        EXPECT_LT(damage.Area(), std::int64_t{kWidth} * kHeight / 4);
    }
}

// A GPU's back buffer may hold an older frame than the last (buffer age 2 or 3): what changed
// in the frames since is drawn again too; an age it cannot follow draws the frame whole.
TEST(FrameDamage, OverAnOlderFrameTheDamageSinceIsDrawnToo) {
    std::vector<Mark> moved = kScene;
    moved[1].bounds = {100, 100, 30, 30};
    std::vector<Mark> recoloured = moved;
    recoloured[3].signature = 99;
    FrameDamage damage;
    Frame(damage, kScene);
    Frame(damage, kScene);
    Frame(damage, moved);  // the sprite moves: damage where it was and is
    Frame(damage, recoloured, 1, 8, 2);
    ASSERT_FALSE(damage.Whole());
    EXPECT_TRUE(Covers(damage, {10, 600, 100, 30}));  // this frame's change
    EXPECT_TRUE(Covers(damage, {40, 40, 30, 30}));    // and the last one's, the buffer's older
    EXPECT_TRUE(Covers(damage, {100, 100, 30, 30}));
    EXPECT_FALSE(Covers(damage, {200, 300, 50, 20}));
    Frame(damage, recoloured, 1, 8, 2);
    EXPECT_TRUE(Covers(damage, {10, 600, 100, 30}));  // changed since the buffer's frame
    EXPECT_FALSE(Covers(damage, {40, 40, 30, 30}));
    Frame(damage, recoloured, 1, 8, 3);
    EXPECT_TRUE(Covers(damage, {10, 600, 100, 30}));
    EXPECT_FALSE(Covers(damage, {40, 40, 30, 30}));

    for (const int age : {0, 5}) {  // nothing known; older than it keeps
        SCOPED_TRACE(age);
        Frame(damage, recoloured, 1, 8, age);
        EXPECT_TRUE(damage.Whole());
    }
    Frame(damage, recoloured);
    EXPECT_TRUE(damage.Rects().empty());  // those frames' own change was known: none
    Frame(damage, recoloured, 2);         // a change of the whole look
    Frame(damage, recoloured, 2, 8, 2);   // over the frame before it: whole again
    EXPECT_TRUE(damage.Whole());
    Frame(damage, recoloured, 2, 8, 2);
    EXPECT_FALSE(damage.Whole());
    EXPECT_TRUE(damage.Rects().empty());
}

TEST(FrameDamage, ChangingPixelsAreDrawnInTheirFrameAndTheNext) {
    FrameDamage damage;
    auto frame = [&](std::vector<SDL_Rect> changing) {
        damage.Begin(kWidth, kHeight, 1);
        for (const Mark& m : kScene) {
            damage.Add(m.layer, m.bounds, m.signature);
        }
        for (const SDL_Rect& r : changing) {
            damage.AddChanging(r);
        }
        damage.Finish(8, 32, 0.7);
    };
    frame({});
    frame({{150, 150, 10, 10}});
    EXPECT_TRUE(Covers(damage, {150, 150, 10, 10}));
    frame({{150, 400, 10, 10}});
    EXPECT_TRUE(Covers(damage, {150, 150, 10, 10}));  // where it went from
    EXPECT_TRUE(Covers(damage, {150, 400, 10, 10}));
    frame({});
    EXPECT_TRUE(Covers(damage, {150, 400, 10, 10}));
    frame({});
    EXPECT_TRUE(damage.Rects().empty());
}

TEST(FrameDamage, ManyChangesBecomeAFewRectsAndMostOfTheScreenTheWhole) {
    std::vector<Mark> dots;
    for (int i = 0; i < 40; ++i) {
        dots.push_back({Layer::Particles,
                        {(i * 37) % 300, (i * 53) % 200, 6, 6},
                        static_cast<std::uint64_t>(i)});
    }
    std::vector<Mark> moved = dots;
    for (Mark& m : moved) {
        m.bounds.x += 3;
        m.signature += 100;
    }
    FrameDamage damage;
    Frame(damage, dots);
    Frame(damage, dots);
    Frame(damage, moved, 1, 4);
    ASSERT_FALSE(damage.Whole());
    EXPECT_LE(damage.Rects().size(), 4u);
    for (const Mark& m : moved) {
        EXPECT_TRUE(Covers(damage, m.bounds));
    }
    std::vector<Mark> big = dots;
    big[0].bounds = {0, 0, kWidth, kHeight * 3 / 4};
    big[0].signature = 1000;
    Frame(damage, big);
    EXPECT_TRUE(damage.Whole());
}

TEST(FrameDamage, MoreMarksThanItHoldsDrawTheFrameWholeAndTheNext) {
    FrameDamage damage;
    Frame(damage, kScene);
    damage.Begin(kWidth, kHeight, 1);
    for (int i = 0; i < 5000; ++i) {
        damage.Add(Layer::Particles, {i % 300, i % 600, 2, 2}, static_cast<std::uint64_t>(i));
    }
    damage.Finish(8, 32, 0.7);
    EXPECT_TRUE(damage.Whole());
    Frame(damage, kScene);
    EXPECT_TRUE(damage.Whole());
}

}  // namespace
