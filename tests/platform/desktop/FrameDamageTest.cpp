#include "platform/desktop/FrameDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A list of four cards in a view, a header above it and a badge over it; the cards moved by
// `dy` (y down), the third one changed as well when `change`.
void ScrollFrame(FrameDamage& damage, float dy, bool change = false, int age = 1,
                 SDL_Rect view = {0, 100, 320, 400}) {
    damage.Begin(kWidth, kHeight, 1, age);
    damage.Scrolls(view);
    damage.Add(Layer::Ui, {0, 0, 320, 50}, 1);
    for (int i = 0; i < 4; ++i) {
        const float y = 100.0f + 100.0f * static_cast<float>(i) + dy;
        const int top = static_cast<int>(y);
        SDL_Rect bounds{10, std::max(top, view.y), 300, 90 - std::max(view.y - top, 0)};
        damage.AddScrolled(bounds, change && i == 2 ? 99 : 10, static_cast<std::uint64_t>(i),
                           {10.0f, y});
    }
    damage.Add(Layer::Ui, {280, 300, 20, 20}, 2);
    damage.Finish(8, 32, 0.7);
}

TEST(FrameDamage, AViewMovedByWholePixelsIsMovedAndDrawnWhereItUncoversAndChanged) {
    FrameDamage damage;
    ScrollFrame(damage, 0.0f);
    ScrollFrame(damage, 0.0f);
    SDL_Rect view;
    SDL_Point by;
    EXPECT_FALSE(damage.Shift(view, by));  // nothing moved
    ScrollFrame(damage, -30.0f, true);
    ASSERT_TRUE(damage.Shift(view, by));
    EXPECT_EQ(by.x, 0);
    EXPECT_EQ(by.y, -30);
    EXPECT_EQ(view.y, 100);  // what lands inside the view: all of it but the bottom 30 rows
    EXPECT_EQ(view.h, 370);
    EXPECT_TRUE(Covers(damage, {0, 470, 320, 30}));    // uncovered at the bottom
    EXPECT_TRUE(Covers(damage, {10, 270, 300, 90}));   // the card that changed
    EXPECT_TRUE(Covers(damage, {280, 270, 20, 50}));   // the badge, and where its pixels went
    EXPECT_FALSE(Covers(damage, {10, 170, 200, 80}));  // a card that only moved
    EXPECT_FALSE(Covers(damage, {10, 100, 200, 40}));  // one the view cuts, only moved
    EXPECT_FALSE(Covers(damage, {0, 0, 320, 50}));     // the header, outside the view

    // Over a frame older than the last, all of the view changed since.
    ScrollFrame(damage, -30.0f, true, 2);
    EXPECT_FALSE(damage.Shift(view, by));
    EXPECT_TRUE(Covers(damage, {0, 100, 320, 400}));

    // Moved otherwise than as one, by whole pixels, in the same view: drawn as any change.
    struct Case {
        const char* what;
        float dy;
        SDL_Rect view;
    };
    for (const Case& c : {Case{"a part of a pixel", -30.5f, {0, 100, 320, 400}},
                          Case{"another view", -31.0f, {0, 90, 320, 410}}}) {
        SCOPED_TRACE(c.what);
        ScrollFrame(damage, -30.0f);
        ScrollFrame(damage, -30.0f);
        ScrollFrame(damage, c.dy, false, 1, c.view);
        EXPECT_FALSE(damage.Shift(view, by));
        EXPECT_TRUE(Covers(damage, {10, 170, 200, 80}));
    }
    // A view reaching past the screen's top, moved down: the rows it would take from there,
    // where nothing was drawn, are drawn instead.
    const SDL_Rect above{0, -50, 320, 400};
    ScrollFrame(damage, 0.0f, false, 1, above);
    ScrollFrame(damage, 0.0f, false, 1, above);
    ScrollFrame(damage, 30.0f, false, 1, above);
    ASSERT_TRUE(damage.Shift(view, by));
    EXPECT_EQ(view.y, 30);
    EXPECT_EQ(view.h, 320);
    EXPECT_TRUE(Covers(damage, {0, 0, 320, 30}));

    ScrollFrame(damage, -30.0f);
    damage.Begin(kWidth, kHeight, 1);
    damage.Scrolls({0, 100, 320, 400});
    damage.AddScrolled({10, 100, 300, 90}, 10, 0, {10.0f, 60.0f});
    damage.AddScrolled({10, 170, 300, 90}, 10, 1, {10.0f, 170.0f});  // the other did not move
    damage.Finish(8, 32, 0.7);
    EXPECT_FALSE(damage.Shift(view, by));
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
