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
#include <string>
#include <vector>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/SpriteAtlas.h"

using platform::desktop::FontFiles;
using platform::desktop::OffscreenTarget;
using platform::desktop::Painter;
using platform::desktop::SpriteAtlas;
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
// differ along hard edges, but the art must land where SDL puts it, the right way round.
TEST_F(SurfaceCompositing, TurnedArtLandsWhereSdlDrawsIt) {
    const SpriteAtlas::Region r = atlas->Raster(*art, 64.0f);
    for (const float degrees : {30.0f, -115.0f}) {
        const float a = degrees * engine::kDegToRad;
        const engine::Vector2 across{std::cos(a) * 60.0f, std::sin(a) * 60.0f};
        const engine::Vector2 up{-std::sin(a) * 25.0f, std::cos(a) * 25.0f};
        const engine::Vector2 centre{100, 80};
        const std::array<engine::Vector2, 4> quad{centre - across - up, centre - across + up,
                                                  centre + across + up, centre + across - up};
        const std::array<SDL_FPoint, 4> uvs{SDL_FPoint{r.uv.x, r.uv.y + r.uv.h},
                                            {r.uv.x, r.uv.y},
                                            {r.uv.x + r.uv.w, r.uv.y},
                                            {r.uv.x + r.uv.w, r.uv.y + r.uv.h}};
        auto draw = [&] { painter->DrawTexturedPolygon(r.texture, quad, uvs, {1, 1, 1, 1}); };
        const std::vector<Uint32> sdl = Picture(false, draw);
        const std::vector<Uint32> direct = Picture(true, draw);
        const Uint32 sky = sdl.front();
        int inside = 0;
        int off = 0;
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
            }
        }
        EXPECT_GT(inside, 4000) << degrees;
        EXPECT_LE(off, inside / 8) << degrees;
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

}  // namespace
