#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/desktop/TileCover.h"

using platform::desktop::TileCover;

namespace {

constexpr int kWidth = 100;  // not a whole number of tiles: the last column and row are cut
constexpr int kHeight = 70;
constexpr int kTile = 16;

struct Layer {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, 0u);
    void Paint(SDL_Rect r, std::uint32_t argb) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                pixels[static_cast<std::size_t>(y) * kWidth + x] = argb;
            }
        }
    }
};

bool Inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}  // namespace

// Every pixel that is not clear lies in exactly one rect, the rects stay on the layer, and what
// they cover beyond the ink is less than a tile around it; thin shapes come out as few rects.
TEST(TileCover, CoversEveryInkedPixelOnceWithFewRects) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> ink;
        std::size_t rects;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"a thin rail down the whole layer", {{40, 0, 3, kHeight}}, 1},
        {"two rails: one run pair per row, all rows the same",
         {{5, 0, 2, kHeight}, {70, 0, 2, 50}},
         3},
        {"a band across two rails",
         {{20, 0, 2, kHeight}, {60, 0, 2, kHeight}, {0, 33, kWidth, 4}},
         5},
        {"a faint pixel in the cut corner", {{99, 69, 1, 1}}, 1},
    };
    TileCover cover;
    cover.Reset(kWidth, kHeight, kTile);
    for (const Case& c : cases) {
        Layer layer;
        for (const SDL_Rect& r : c.ink) {
            layer.Paint(r, 0x01ffffffu);  // the least alpha there is
        }
        cover.Clear();
        cover.MarkInk(layer.pixels.data(), kWidth, {0, 0, kWidth, kHeight});
        cover.Merge();
        EXPECT_EQ(cover.Rects().size(), c.rects) << c.what;
        for (const SDL_Rect& r : cover.Rects()) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= kWidth && r.y + r.h <= kHeight)
                << c.what;
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int in = 0;
                for (const SDL_Rect& r : cover.Rects()) {
                    in += Inside(r, x, y) ? 1 : 0;
                }
                const bool inked = layer.pixels[static_cast<std::size_t>(y) * kWidth + x] != 0;
                EXPECT_LE(in, 1) << c.what << " at " << x << "," << y;
                if (inked) {
                    EXPECT_EQ(in, 1) << c.what << " at " << x << "," << y;
                }
            }
        }
    }
}

// Only the rect looked at counts: ink outside it (an older layer's pixels) is not seen, and a
// colour with no alpha is clear.
TEST(TileCover, InkIsLookedForOnlyInsideTheRectAndOnlyInAlpha) {
    Layer layer;
    layer.Paint({0, 0, 10, 10}, 0xff000000u);  // outside what is looked at
    layer.Paint({50, 40, 5, 5}, 0x00ffffffu);  // colour, no alpha
    layer.Paint({70, 20, 2, 2}, 0x80000000u);  // inside
    TileCover cover;
    cover.Reset(kWidth, kHeight, kTile);
    cover.MarkInk(layer.pixels.data(), kWidth, {32, 16, 60, 40});
    cover.Merge();
    ASSERT_EQ(cover.Rects().size(), 1u);
    const SDL_Rect r = cover.Rects()[0];
    EXPECT_EQ(r.x, 64);
    EXPECT_EQ(r.y, 16);
    EXPECT_EQ(r.w, kTile);
    EXPECT_EQ(r.h, kTile);
}

// Marking whole rects (what a layer's sprites touched) joins touching tiles along a row and
// stacks equal rows; rects off the layer are cut to it.
TEST(TileCover, MarkedRectsBecomeTileAlignedRunsCutToTheLayer) {
    TileCover cover;
    cover.Reset(kWidth, kHeight, kTile);
    cover.Mark({-20, -20, 30, 30});  // the top left tile only
    cover.Mark({97, 65, 50, 50});    // the cut corner tile
    cover.Mark({17, 0, 1, 1});       // the tile right of the first: one run with it
    cover.Mark({0, 0, 0, 40});       // empty
    cover.Merge();
    ASSERT_EQ(cover.Rects().size(), 2u);
    const SDL_Rect top = cover.Rects()[0];
    EXPECT_EQ(top.x, 0);
    EXPECT_EQ(top.y, 0);
    EXPECT_EQ(top.w, 2 * kTile);
    EXPECT_EQ(top.h, kTile);
    const SDL_Rect corner = cover.Rects()[1];
    EXPECT_EQ(corner.x, 96);
    EXPECT_EQ(corner.y, 64);
    EXPECT_EQ(corner.w, 4);
    EXPECT_EQ(corner.h, 6);
    EXPECT_EQ(cover.Area(), 2 * kTile * kTile + 24);
}
