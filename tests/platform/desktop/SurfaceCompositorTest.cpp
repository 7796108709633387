// Drawing straight onto the screen's surface with pixman against drawing through SDL alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/SpriteAtlas.h"
#include "platform/desktop/SurfaceCompositor.h"

using platform::desktop::DrawTurnedArtWide;
using platform::desktop::FontFiles;
using platform::desktop::OffscreenTarget;
using platform::desktop::Painter;
using platform::desktop::PixelImage;
using platform::desktop::SpriteAtlas;
using platform::desktop::SurfaceCompositor;
namespace fs = std::filesystem;

namespace {

constexpr const char* kBody = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Stripes that show where a stretch samples, the last of them translucent.
constexpr const char* kBand =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 32">)svg"
    R"svg(<rect width="56" height="32" fill="#FF2000"/>)svg"
    R"svg(<rect x="56" width="8" height="32" fill="#FFE000" fill-opacity="0.4"/>)svg"
    R"svg(<rect x="8" width="8" height="32" fill="#2040FF"/>)svg"
    R"svg(<rect x="24" width="8" height="32" fill="#20C040"/>)svg"
    R"svg(<rect x="40" y="8" width="16" height="16" fill="#F0F0F0"/></svg>)svg";

class SurfaceCompositing : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        dir = fs::temp_directory_path() / ("sprout-direct-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "band.svg") << kBand;
        std::string error;
        target = OffscreenTarget::Open(kWidth, kHeight, error);
        ASSERT_NE(target, nullptr) << error;
        painter = std::make_unique<Painter>(target->Renderer(), FontFiles{kBody, {}});
        atlas = std::make_unique<SpriteAtlas>(target->Renderer(), dir.string());
        atlas->SetTargetSize(kWidth, kHeight);
        art = atlas->Find("band");
        ASSERT_NE(art, nullptr);
    }
    void TearDown() override {
        atlas.reset();
        painter.reset();
        target.reset();
        fs::remove_all(dir);
    }

    // The band's raster, `w` x `h` pixels with its top left at (x, top), engine y up.
    void DrawBand(float x, float top, float w, float h, engine::Color tint) {
        const SpriteAtlas::Region r = atlas->Raster(*art, 64.0f);
        const std::array<engine::Vector2, 4> quad{
            engine::Vector2{x, top - h}, {x, top}, {x + w, top}, {x + w, top - h}};
        const float u0 = r.uv.x;
        const float v0 = r.uv.y;
        const float u1 = r.uv.x + r.uv.w;
        const float v1 = r.uv.y + r.uv.h;
        const std::array<SDL_FPoint, 4> uvs{SDL_FPoint{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
        painter->DrawTexturedPolygon(r.texture, quad, uvs, tint);
    }

    // The band's raster turned by `degrees` about the screen's middle, `half` its half sides.
    void DrawTurnedBand(float degrees, engine::Vector2 half) {
        const SpriteAtlas::Region r = atlas->Raster(*art, 64.0f);
        const float a = degrees * engine::kDegToRad;
        const engine::Vector2 across{std::cos(a) * half.x, std::sin(a) * half.x};
        const engine::Vector2 up{-std::sin(a) * half.y, std::cos(a) * half.y};
        const engine::Vector2 centre{100, 80};
        const std::array<engine::Vector2, 4> quad{centre - across - up, centre - across + up,
                                                  centre + across + up, centre + across - up};
        const std::array<SDL_FPoint, 4> uvs{SDL_FPoint{r.uv.x, r.uv.y + r.uv.h},
                                            {r.uv.x, r.uv.y},
                                            {r.uv.x + r.uv.w, r.uv.y},
                                            {r.uv.x + r.uv.w, r.uv.y + r.uv.h}};
        painter->DrawTexturedPolygon(r.texture, quad, uvs, {1, 1, 1, 1});
    }

    // The picture of `draw` over a sky colour, straight onto the surface or through SDL.
    std::vector<Uint32> Picture(bool direct, const std::function<void()>& draw,
                                const SDL_Rect* clip = nullptr) {
        painter->SetScreenSurface(direct ? target->Surface() : nullptr);
        painter->DropCopies();  // a stretch drawn afresh, not from a copy of an earlier frame
        SDL_Renderer* sdl = target->Renderer();
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 40, 90, 160, 255);
        SDL_RenderClear(sdl);
        SDL_RenderSetClipRect(sdl, clip);
        painter->Begin(kWidth, kHeight);
        draw();
        painter->Flush();
        SDL_RenderFlush(sdl);
        SDL_RenderSetClipRect(sdl, nullptr);
        const SDL_Surface* s = target->Surface();
        std::vector<Uint32> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(pixels.data() + static_cast<std::size_t>(y) * kWidth,
                        static_cast<const Uint8*>(s->pixels) + y * s->pitch, kWidth * 4);
        }
        return pixels;
    }

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 160;
    fs::path dir;
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<Painter> painter;
    std::unique_ptr<SpriteAtlas> atlas;
    const SpriteAtlas::Art* art = nullptr;
};

int Difference(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) -
                                       static_cast<int>((b >> shift) & 255)));
    }
    return most;
}

TEST_F(SurfaceCompositing, DrawsWhatSdlDrawsWithinAFewLevels) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        int levels;  // pixels within this of SDL's
        // Stretched art (pixels, y down): its outermost pixels blend with the raster's clear
        // border, which SDL's stretch never reads, so they may differ more; and where it turns
        // translucent, SDL filters colours apart from their alpha, pixman premultiplied.
        SDL_Rect stretched{};
    };
    const engine::Color faded{1, 1, 1, 0.6f};
    const engine::Color tinted{0.5f, 0.9f, 0.3f, 0.8f};
    const std::vector<Case> cases{
        {"opaque fill",
         [this] {
             painter->FillRect({20, 20, 120, 70}, {0.9f, 0.2f, 0.1f, 1});
         },
         0},
        {"translucent fill",
         [this] {
             painter->FillRect({20, 20, 120, 70}, {0.9f, 0.8f, 0.1f, 0.5f});
         },
         2},
        {"art at its size", [this] { DrawBand(30, 120, 64, 32, engine::Color::White()); }, 2},
        {"art faded", [&] { DrawBand(30, 120, 64, 32, faded); }, 2},
        {"art tinted", [&] { DrawBand(30, 120, 64, 32, tinted); }, 3},
        {"art stretched",
         [this] { DrawBand(10, 150, 170, 90, engine::Color::White()); },
         3,
         {10, 10, 170, 90}},
        {"art stretched and tinted",
         [&] { DrawBand(10, 150, 170, 90, tinted); },
         4,
         {10, 10, 170, 90}},
        {"text",
         [this] {
             painter->DrawText("Sprout 42", {10, 60}, 36, {0.6f, 0.2f, 0.9f, 1});
         },
         2},
    };
    for (const Case& c : cases) {
        const std::vector<Uint32> sdl = Picture(false, c.draw);
        const std::vector<Uint32> direct = Picture(true, c.draw);
        int changed = 0;  // pixels SDL's drawing changed from the sky
        int off = 0;      // pixels further than the case allows from SDL's
        const Uint32 sky = sdl.front();
        const SDL_Rect& r = c.stretched;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                const bool rim = r.w > 0 && x >= r.x && x < r.x + r.w && y >= r.y &&
                                 y < r.y + r.h &&
                                 (x == r.x || x == r.x + r.w - 1 || y == r.y || y == r.y + r.h - 1);
                changed += sdl[i] != sky ? 1 : 0;
                off += !rim && Difference(sdl[i], direct[i]) > c.levels ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 200) << c.name;
        EXPECT_LE(off, changed / (c.stretched.w > 0 ? 40 : 200)) << c.name;
    }
}

// Turned art is pixman's bilinear blend where SDL's triangles take the nearest texel: the two
// differ along hard edges, but the art must land where SDL puts it, the right way round, and
// none of it may be cut away (it is drawn in bands of rows, each cut to the art's span). At a
// right angle SDL blits the art upright into the quad, so that is no reference.
TEST_F(SurfaceCompositing, TurnedArtLandsWhereSdlDrawsIt) {
    for (const float degrees : {30.0f, -115.0f, 87.0f, 3.0f, 62.5f}) {
        auto draw = [&] { DrawTurnedBand(degrees, {60.0f, 25.0f}); };
        const std::vector<Uint32> sdl = Picture(false, draw);
        const std::vector<Uint32> direct = Picture(true, draw);
        const Uint32 sky = sdl.front();
        int inside = 0;
        int off = 0;
        int missing = 0;
        for (int y = 1; y + 1 < kHeight; ++y) {
            for (int x = 1; x + 1 < kWidth; ++x) {
                bool covered = true;  // SDL drew this pixel and all around it
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        covered = covered && sdl[static_cast<std::size_t>(y + dy) * kWidth +
                                                 static_cast<std::size_t>(x + dx)] != sky;
                    }
                }
                const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                inside += covered ? 1 : 0;
                off += covered && Difference(sdl[i], direct[i]) > 24 ? 1 : 0;
                missing += covered && direct[i] == sky ? 1 : 0;
            }
        }
        EXPECT_GT(inside, 4000) << degrees;
        EXPECT_LE(off, inside / 8) << degrees;
        EXPECT_EQ(missing, 0) << degrees;
    }
}

// Turned art cut by a clip (a pass of a frame drawn where it changed) draws, inside the clip,
// the pixels it draws uncut: each pixel's texels are stepped to from the art's own edge, not
// from where the clip starts its row.
TEST_F(SurfaceCompositing, TurnedArtCutByAClipDrawsThePixelsItDrawsWhole) {
    for (const float degrees : {30.0f, -115.0f, 7.0f, 62.5f}) {
        auto draw = [&] { DrawTurnedBand(degrees, {90.0f, 35.0f}); };
        const std::vector<Uint32> whole = Picture(true, draw);
        for (const SDL_Rect clip : {SDL_Rect{97, 0, 103, kHeight}, SDL_Rect{151, 30, 40, 90}}) {
            const std::vector<Uint32> cut = Picture(true, draw, &clip);
            int differ = 0;
            for (int y = clip.y; y < clip.y + clip.h; ++y) {
                for (int x = clip.x; x < clip.x + clip.w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                    differ += cut[i] != whole[i] ? 1 : 0;
                }
            }
            EXPECT_EQ(differ, 0) << degrees << " degrees, clip at x " << clip.x;
        }
    }
}

// A soft dot on the surface is shaded by the compositor, pixel by pixel, at any radius. SDL's
// software triangles draw it as an opaque disc (they drop the fade and the alpha), so the
// reference is the glow itself: its colour at its alpha out to its core, fading to clear a
// pixel past its radius.
TEST_F(SurfaceCompositing, SoftDotsGlowOutToTheirRadius) {
    struct Case {
        engine::Vector2 centre;
        float radius;
        engine::Color color;
    };
    const std::vector<Case> cases{
        {{40.3f, 50.7f}, 1.3f, {1, 1, 0.95f, 0.8f}},
        {{100.5f, 80.2f}, 6.6f, {0.4f, 0.9f, 0.5f, 1}},
        {{120.0f, 90.0f}, 37.0f, {1, 0.5f, 0.2f, 0.6f}},
        {{195.0f, 5.0f}, 12.0f, {0.2f, 0.6f, 1, 1}},     // partly off the screen
        {{90.0f, 70.0f}, 88.0f, {1, 0.9f, 0.4f, 0.6f}},  // a hit's flash, past the screen
    };
    for (const Case& c : cases) {
        const std::vector<Uint32> direct =
            Picture(true, [&] { painter->FillSoftDot(c.centre, c.radius, c.color); });
        const Uint32 sky = direct.front();
        const float core = std::max(c.radius * 0.5f, c.radius - 1.0f - c.radius * 0.4f);
        int wrong = 0;
        double ink = 0;
        double expectedInk = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Pixel centres in the painter's space (y up).
                const float d = std::hypot(static_cast<float>(x) + 0.5f - c.centre.x,
                                           static_cast<float>(kHeight - y) - 0.5f - c.centre.y);
                const float glow =
                    std::clamp((c.radius + 0.5f - d) / (c.radius + 0.5f - core), 0.0f, 1.0f);
                const Uint32 p = direct[static_cast<std::size_t>(y) * kWidth + x];
                const Uint32 full =
                    0xff000000u |
                    (static_cast<Uint32>(std::lround(((sky >> 16) & 255) * (1 - c.color.a) +
                                                     c.color.r * 255 * c.color.a))
                     << 16) |
                    (static_cast<Uint32>(std::lround(((sky >> 8) & 255) * (1 - c.color.a) +
                                                     c.color.g * 255 * c.color.a))
                     << 8) |
                    static_cast<Uint32>(
                        std::lround((sky & 255) * (1 - c.color.a) + c.color.b * 255 * c.color.a));
                ink += Difference(p, sky);
                expectedInk += glow * Difference(full, sky);
                if (d < core - 1.0f) {
                    wrong += Difference(p, full) > 3 ? 1 : 0;
                } else if (d > c.radius + 1.5f) {
                    wrong += p != sky ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.radius;
        EXPECT_NEAR(ink, expectedInk, expectedInk * 0.12 + 40) << c.radius;
    }
    const float nan = std::nanf("");
    const std::vector<Case> nowhere{{{nan, 10}, 4, {1, 1, 1, 1}},
                                    {{10, 10}, nan, {1, 1, 1, 1}},
                                    {{3e9f, -3e9f}, 4, {1, 1, 1, 1}}};
    for (const Case& c : nowhere) {
        const std::vector<Uint32> direct =
            Picture(true, [&] { painter->FillSoftDot(c.centre, c.radius, c.color); });
        EXPECT_EQ(std::count(direct.begin(), direct.end(), direct.front()),
                  static_cast<std::ptrdiff_t>(direct.size()));
    }
}

TEST_F(SurfaceCompositing, KeepsToTheClipRect) {
    const SDL_Rect clip{50, 40, 60, 50};
    auto draw = [&] {
        painter->FillRect({0, 0, kWidth, kHeight}, {0.9f, 0.8f, 0.1f, 0.5f});
        DrawBand(0, kHeight, kWidth, kHeight, engine::Color::White());
        painter->DrawText("Sprout", {0, 70}, 40, {1, 1, 1, 1});
    };
    const std::vector<Uint32> direct = Picture(true, draw, &clip);
    const Uint32 sky = direct.front();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside =
                x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            const Uint32 p = direct[static_cast<std::size_t>(y) * kWidth + x];
            ASSERT_EQ(p != sky, inside) << x << "," << y;
        }
    }
}

// A turned rect of one colour (the confetti's slips) is filled by the compositor with the
// painter's feathered rim: as much colour as the shape has area, centred where the shape is
// with pixel centres at half pixels (as a GPU samples; SDL's software triangles sat half a
// pixel off), of its colour inside and its alpha's blend where translucent, whichever way round
// its corners run, and cut by the screen's edge. Corners that are no convex shape are still
// drawn.
TEST_F(SurfaceCompositing, TurnedRectsCoverTheirAreaWhereTheyLie) {
    struct Case {
        float degrees;
        engine::Vector2 centre;  // engine y up
        engine::Vector2 half;
        float alpha;
        bool reversed;
    };
    const std::vector<Case> cases{
        {30.0f, {100.3f, 80.6f}, {22.0f, 6.0f}, 1.0f, false},
        {-115.0f, {60.0f, 50.2f}, {11.0f, 6.5f}, 1.0f, true},
        {3.0f, {140.7f, 100.0f}, {30.0f, 9.0f}, 0.5f, false},
        {62.5f, {4.0f, 120.0f}, {14.0f, 10.0f}, 1.0f, false},  // cut by the left edge
    };
    const Uint32 red = 0xFFFF0000u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const float a = c.degrees * engine::kDegToRad;
        const engine::Vector2 across{std::cos(a) * c.half.x, std::sin(a) * c.half.x};
        const engine::Vector2 up{-std::sin(a) * c.half.y, std::cos(a) * c.half.y};
        std::vector<engine::Vector2> quad{c.centre - across - up, c.centre - across + up,
                                          c.centre + across + up, c.centre + across - up};
        if (c.reversed) {
            std::reverse(quad.begin(), quad.end());
        }
        const std::vector<Uint32> direct = Picture(true, [&] {
            painter->FillTurnedRect(std::span<const engine::Vector2, 4>(quad.data(), 4),
                                    {1, 0, 0, c.alpha});
        });
        // Coverage from the red channel over the sky's 40; its sum and centre on screen.
        double area = 0.0;
        double sx = 0.0;
        double sy = 0.0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Uint32 p = direct[static_cast<std::size_t>(y) * kWidth + x];
                const double cover = (static_cast<double>((p >> 16) & 255) - 40.0) / 215.0 /
                                     static_cast<double>(c.alpha);
                area += cover;
                sx += cover * (x + 0.5);
                sy += cover * (y + 0.5);
            }
        }
        // The shape's area on the screen: its corners' own, less what lies left of x = 0.
        double expected = 4.0 * c.half.x * c.half.y;
        if (c.centre.x < c.half.x + c.half.y) {
            int inside = 0;
            constexpr int kSamples = 400;
            for (int i = 0; i < kSamples; ++i) {
                for (int j = 0; j < kSamples; ++j) {
                    const float u = (static_cast<float>(i) + 0.5f) / kSamples * 2.0f - 1.0f;
                    const float v = (static_cast<float>(j) + 0.5f) / kSamples * 2.0f - 1.0f;
                    inside += (c.centre + across * u + up * v).x >= 0.0f ? 1 : 0;
                }
            }
            expected *= static_cast<double>(inside) / (kSamples * kSamples);
        } else {
            EXPECT_NEAR(sx / area, c.centre.x, 0.05);
            EXPECT_NEAR(sy / area, kHeight - c.centre.y, 0.05);
        }
        EXPECT_NEAR(area, expected, expected * 0.015);
        const Uint32 middle =
            direct[static_cast<std::size_t>(kHeight - 1 - static_cast<int>(c.centre.y)) * kWidth +
                   static_cast<std::size_t>(c.centre.x)];
        if (c.alpha == 1.0f) {
            EXPECT_EQ(middle, red);
        } else {
            EXPECT_LE(Difference(middle, 0xFF942D50u), 1) << std::hex << middle;
        }
    }
    // An arrow's notch: not convex, drawn as before.
    const std::vector<engine::Vector2> arrow{{60, 40}, {100, 80}, {140, 40}, {100, 120}};
    const std::vector<Uint32> drawn = Picture(true, [&] {
        painter->FillTurnedRect(std::span<const engine::Vector2, 4>(arrow.data(), 4), {1, 0, 0, 1});
    });
    EXPECT_EQ(drawn[static_cast<std::size_t>(kHeight - 90) * kWidth + 100], red);
    EXPECT_EQ(drawn[static_cast<std::size_t>(kHeight - 60) * kWidth + 100], drawn.front());
}

TEST_F(SurfaceCompositing, LeavesTheScreenAloneWhileARenderTargetIsSet) {
    SDL_Renderer* sdl = target->Renderer();
    SDL_Texture* layer =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
    ASSERT_NE(layer, nullptr);
    painter->SetScreenSurface(target->Surface());
    SDL_SetRenderDrawColor(sdl, 40, 90, 160, 255);
    SDL_RenderClear(sdl);
    SDL_SetRenderTarget(sdl, layer);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    painter->Begin(kWidth, kHeight);
    painter->FillRect({20, 20, 100, 80}, {1, 0, 0, 1});
    DrawBand(20, 140, 100, 60, {1, 1, 1, 0.7f});
    painter->Flush();
    Uint32 drawn = 0;
    const SDL_Rect at{60, kHeight - 60, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(sdl, &at, SDL_PIXELFORMAT_ARGB8888, &drawn, 4), 0);
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_RenderFlush(sdl);
    EXPECT_EQ(drawn, 0xFFFF0000u);             // in the layer
    EXPECT_EQ(target->PixelAt(60, 60).r, 40);  // not on the screen
    SDL_DestroyTexture(layer);
}

// An offscreen screen and a compositor drawing straight onto it (none, and why, when either
// cannot be made).
struct DirectScreen {
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SurfaceCompositor> direct;
    std::string error;
};
DirectScreen OpenDirect(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DirectScreen screen;
    screen.target = OffscreenTarget::Open(width, height, screen.error);
    if (screen.target != nullptr) {
        screen.direct = std::make_unique<SurfaceCompositor>(screen.target->Renderer());
        screen.direct->SetSurface(screen.target->Surface());
        if (!screen.direct->Ready()) {
            screen.direct.reset();
            screen.error = "the compositor cannot draw on the screen";
        }
    }
    return screen;
}

// A glyph that pops is stretched by its own code into a mask pixman then tints through a fast
// path: the pixels are those of pixman's general bilinear path, to the bit, at any scale and
// place, cut by the screen's edge or not.
TEST(SurfaceCompositor, AStretchedGlyphIsPixmansOwnStretch) {
    constexpr int kWide = 240;
    constexpr int kHigh = 180;
    const DirectScreen screen = OpenDirect(kWide, kHigh);
    ASSERT_NE(screen.direct, nullptr) << screen.error;
    SDL_Surface* surface = screen.target->Surface();
    ASSERT_EQ(surface->format->format, SDL_PIXELFORMAT_ARGB8888);
    SurfaceCompositor& direct = *screen.direct;
    PixelImage page;
    ASSERT_TRUE(page.Allocate(PIXMAN_a8, 128, 96));
    std::uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (int y = 0; y < page.Height(); ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            // Noise, with a solid block and a clear one as a glyph's insides are.
            const bool solid = x >= 20 && x < 60 && y >= 10 && y < 50;
            const bool clear = x >= 60 && x < 90 && y >= 50;
            page.Row(y)[x] = solid   ? 255
                             : clear ? 0
                                     : static_cast<std::uint8_t>(next() % 3 == 0 ? 0 : next());
        }
    }
    struct Case {
        SDL_Rect glyph;
        SDL_FRect to;
        SDL_Color color;
    };
    const std::vector<Case> cases{
        {{3, 5, 40, 60}, {20.3f, 30.7f, 40.0f * 1.07f, 60.0f * 1.07f}, {250, 240, 230, 255}},
        {{50, 0, 30, 44}, {100.5f, 10.25f, 30.0f * 0.93f, 44.0f * 0.93f}, {20, 160, 90, 180}},
        {{0, 40, 100, 56}, {-30.6f, 150.2f, 100.0f * 1.31f, 56.0f * 1.31f}, {255, 255, 255, 255}},
        {{90, 60, 38, 36}, {200.1f, -12.9f, 38.0f * 1.6f, 36.0f * 1.6f}, {90, 40, 200, 90}},
        // Solid to its right and bottom edges, which fade out past them.
        {{24, 14, 30, 30}, {60.4f, 80.6f, 30.0f * 1.13f, 30.0f * 1.13f}, {200, 30, 60, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x);
        std::vector<Uint32> before(static_cast<std::size_t>(kWide) * kHigh);
        for (std::size_t i = 0; i < before.size(); ++i) {
            before[i] = 0xff000000u | (static_cast<Uint32>(next()) << 16) |
                        (static_cast<Uint32>(next()) << 8) | next();
        }
        for (int y = 0; y < kHigh; ++y) {
            std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                        before.data() + static_cast<std::size_t>(y) * kWide, kWide * 4);
        }
        direct.TintStretched(page, c.glyph, c.to, c.color);
        // pixman's general path, as the glyph was drawn before it had one of its own.
        std::vector<Uint32> expected = before;
        pixman_image_t* screen =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kWide, kHigh, expected.data(), kWide * 4);
        pixman_image_t* glyph = pixman_image_create_bits(
            PIXMAN_a8, c.glyph.w, c.glyph.h,
            reinterpret_cast<std::uint32_t*>(page.Row(c.glyph.y) + c.glyph.x), page.Stride());
        pixman_image_set_filter(glyph, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        const double sx = c.glyph.w / static_cast<double>(c.to.w);
        const double sy = c.glyph.h / static_cast<double>(c.to.h);
        pixman_transform_t scale;
        pixman_transform_init_identity(&scale);
        scale.matrix[0][0] = pixman_double_to_fixed(sx);
        scale.matrix[0][2] = pixman_double_to_fixed(-c.to.x * sx);
        scale.matrix[1][1] = pixman_double_to_fixed(sy);
        scale.matrix[1][2] = pixman_double_to_fixed(-c.to.y * sy);
        pixman_image_set_transform(glyph, &scale);
        // The colour times alpha, rounded, as one pixel.
        const auto a = static_cast<std::uint32_t>(c.color.a);
        auto times = [a](std::uint32_t v) {
            const std::uint32_t t = v * a + 128;
            return (t + (t >> 8)) >> 8;
        };
        std::uint32_t colour =
            (a << 24) | (times(c.color.r) << 16) | (times(c.color.g) << 8) | times(c.color.b);
        pixman_image_t* solid = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &colour, 4);
        pixman_image_set_repeat(solid, PIXMAN_REPEAT_NORMAL);
        const int left = std::max(0, static_cast<int>(std::floor(c.to.x)));
        const int top = std::max(0, static_cast<int>(std::floor(c.to.y)));
        const int right = std::min(kWide, static_cast<int>(std::ceil(c.to.x + c.to.w)));
        const int bottom = std::min(kHigh, static_cast<int>(std::ceil(c.to.y + c.to.h)));
        pixman_image_composite32(PIXMAN_OP_OVER, solid, glyph, screen, 0, 0, left, top, left, top,
                                 right - left, bottom - top);
        for (pixman_image_t* image : {screen, glyph, solid}) {
            pixman_image_unref(image);
        }
        int differ = 0;
        int changed = 0;
        for (int y = 0; y < kHigh; ++y) {
            for (int x = 0; x < kWide; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kWide + x;
                Uint32 drawn;
                std::memcpy(&drawn,
                            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4,
                            4);
                differ += (drawn & 0xffffffu) != (expected[i] & 0xffffffu) ? 1 : 0;
                changed += expected[i] != before[i] ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 300);
        EXPECT_EQ(differ, 0);
    }
}

// Turned art four pixels at a time (where the CPU can) is two at a time to the bit: at any turn,
// scale and tint, over clear, solid and noisy texels, at the art's edges and the screen's.
TEST(SurfaceCompositor, TurnedArtIsTheSameFourPixelsAtATime) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!DrawTurnedArtWide(true)) {
        GTEST_SKIP() << "no wider path on this CPU";
    }
    constexpr int kWide = 240;
    constexpr int kHigh = 180;
    const DirectScreen screen = OpenDirect(kWide, kHigh);
    ASSERT_NE(screen.direct, nullptr) << screen.error;
    SDL_Surface* surface = screen.target->Surface();
    SurfaceCompositor& direct = *screen.direct;
    PixelImage art;
    ASSERT_TRUE(art.Allocate(PIXMAN_a8r8g8b8, 96, 72));
    std::uint32_t seed = 11;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (int y = 0; y < art.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(art.Row(y));
        for (int x = 0; x < art.Width(); ++x) {
            // Premultiplied noise (some of it clear), an opaque block, a translucent one and a
            // clear one, as art's insides and rims are.
            const std::uint32_t a = next() % 4 == 0 ? 0 : next();
            std::uint32_t texel = (a << 24) | ((next() * a / 255) << 16) |
                                  ((next() * a / 255) << 8) | (next() * a / 255);
            if (x >= 10 && x < 40 && y >= 8 && y < 30) {
                texel = 0xffd04010u;
            } else if (x >= 40 && x < 60 && y >= 8 && y < 30) {
                texel = 0x80402010u;
            } else if (x >= 60 && y >= 36) {
                texel = 0;
            }
            row[x] = texel;
        }
    }
    struct Case {
        SDL_Rect texels;  // may reach past the art
        SDL_FPoint centre;
        float degrees;
        SDL_FPoint scale;
        bool clear = false;  // every texel: nothing is drawn
    };
    const std::vector<Case> cases{
        {{0, 0, 96, 72}, {120.3f, 90.6f}, 30.0f, {1.0f, 1.0f}},
        {{0, 0, 96, 72}, {100.0f, 80.0f}, 45.0f, {1.7f, 1.7f}},
        {{10, 8, 50, 22}, {60.7f, 50.2f}, -115.0f, {2.3f, 0.8f}},
        {{5, 3, 80, 60}, {130.5f, 95.5f}, 3.0f, {0.6f, 0.6f}},
        {{60, 36, 36, 36}, {90.1f, 70.9f}, 62.5f, {1.3f, 1.1f}, true},
        {{0, 0, 96, 72}, {5.4f, 10.3f}, 87.0f, {1.2f, 1.2f}},      // cut by the top left
        {{0, 0, 96, 72}, {235.2f, 172.8f}, -20.0f, {1.5f, 0.9f}},  // and the bottom right
        {{0, 0, 96, 72}, {120.0f, 90.0f}, 179.0f, {3.5f, 3.5f}},   // past every edge
        {{70, 0, 40, 40}, {150.3f, 40.7f}, 12.0f, {1.0f, 1.4f}},   // past the art's
        {{20, 20, 3, 2}, {100.5f, 100.5f}, 33.0f, {4.0f, 4.0f}},   // a sliver
        {{0, 0, 96, 72}, {120.0f, 90.0f}, -3.0f, {-1.0f, 1.0f}},   // mirrored
    };
    const std::vector<SDL_Color> tints{
        {255, 255, 255, 255}, {200, 120, 40, 255}, {255, 255, 255, 128}, {90, 200, 255, 60}};
    std::vector<Uint32> before(static_cast<std::size_t>(kWide) * kHigh);
    auto draw = [&](const Case& c, SDL_Color tint, bool wide) {
        for (int y = 0; y < kHigh; ++y) {
            std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                        before.data() + static_cast<std::size_t>(y) * kWide, kWide * 4);
        }
        DrawTurnedArtWide(wide);
        const SDL_Rect& t = c.texels;
        const std::array<SDL_FPoint, 4> texels{
            SDL_FPoint{static_cast<float>(t.x), static_cast<float>(t.y)},
            {static_cast<float>(t.x + t.w), static_cast<float>(t.y)},
            {static_cast<float>(t.x + t.w), static_cast<float>(t.y + t.h)},
            {static_cast<float>(t.x), static_cast<float>(t.y + t.h)}};
        const float a = c.degrees * engine::kDegToRad;
        std::array<SDL_FPoint, 4> corners{};
        for (std::size_t i = 0; i < 4; ++i) {
            const float x = (texels[i].x - t.x - t.w * 0.5f) * c.scale.x;
            const float y = (texels[i].y - t.y - t.h * 0.5f) * c.scale.y;
            corners[i] = {c.centre.x + x * std::cos(a) - y * std::sin(a),
                          c.centre.y + x * std::sin(a) + y * std::cos(a)};
        }
        EXPECT_TRUE(direct.OverTurned(art, corners, texels, tint));
        std::vector<Uint32> drawn(before.size());
        for (int y = 0; y < kHigh; ++y) {
            std::memcpy(drawn.data() + static_cast<std::size_t>(y) * kWide,
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch, kWide * 4);
        }
        return drawn;
    };
    for (const Case& c : cases) {
        for (const SDL_Color tint : tints) {
            SCOPED_TRACE(testing::Message() << c.degrees << " degrees, tint alpha " << +tint.a);
            for (Uint32& p : before) {
                p = (next() << 24) | (next() << 16) | (next() << 8) | next();
            }
            const std::vector<Uint32> two = draw(c, tint, false);
            const std::vector<Uint32> four = draw(c, tint, true);
            int changed = 0;
            int differ = 0;
            for (std::size_t i = 0; i < before.size(); ++i) {
                changed += two[i] != before[i] ? 1 : 0;
                differ += two[i] != four[i] ? 1 : 0;
            }
            if (c.clear) {
                EXPECT_EQ(changed, 0);
            } else {
                EXPECT_GT(changed, 20);
            }
            EXPECT_EQ(differ, 0);
        }
    }
    DrawTurnedArtWide(true);
}

}  // namespace
