// What the desktop renderer costs a frame on the software renderer of headless runs: a score
// set from cached glyphs, and the world drawn directly or through a notes view.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlRenderer.h"
#include "platform/desktop/SurfaceCompositor.h"

namespace {

// The score text below is centred on x 270, half this width, so the two must change together.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
const platform::desktop::FontFiles kFonts{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                          "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"};

// Opens the drawing target without a display. On failure it marks the benchmark as skipped with
// the reason and returns null, and the caller must then return without entering its loop.
std::unique_ptr<platform::desktop::OffscreenTarget> OpenTarget(benchmark::State& state) {
    // Set before the target opens, because SDL reads the driver name when its video part starts;
    // the 1 overrides a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto target = platform::desktop::OffscreenTarget::Open(kWidth, kHeight, error);
    if (target == nullptr) {
        state.SkipWithError(error.c_str());
    }
    return target;
}

// A score and combo that change every frame, in the display face at the HUD's sizes.
void BM_ScoreText(benchmark::State& state) {
    auto target = OpenTarget(state);
    if (target == nullptr) {
        return;
    }
    // Draws through the target's renderer, so it is declared after the target and destroyed before
    // it.
    platform::desktop::Painter painter(target->Renderer(), kFonts);
    int score = 0;
    // One frame of the HUD, shared by the warm-up and the timed loop. The score lives outside it
    // and goes up by 137, so the text differs from frame to frame: 0, 137, 274 and so on.
    auto frame = [&] {
        char line[32];
        painter.Begin(kWidth, kHeight);
        std::snprintf(line, sizeof line, "%d", score);
        painter.DrawText(line, {270, 840}, 64.0f, {1, 1, 1, 1},
                         platform::desktop::TextAlign::Center, engine::Font::Display);
        // The remainder keeps the combo to three digits at most: a score of 1096 shows as x96.
        std::snprintf(line, sizeof line, "combo x%d", score % 1000);
        painter.DrawText(line, {270, 800}, 24.0f, {1, 1, 1, 1},
                         platform::desktop::TextAlign::Center, engine::Font::Display);
        painter.Flush();
        score += 137;
    };
    // Fills the glyph cache first. The first eight scores, 0 to 959, already use all ten digits at
    // both sizes, so the timed frames have no new characters to show.
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    // The painter's figures keep adding up from its creation, so the warm-up is taken off by
    // subtracting this reading.
    const auto before = painter.GlyphStats();
    bench::AllocationScope allocations;
    for (auto _ : state) {
        frame();
    }
    const auto after = painter.GlyphStats();
    state.counters["allocs"] = static_cast<double>(allocations.Count());
    // Glyphs rasterised during the whole timed loop, as a total. The lookups beside it are divided
    // by the iterations.
    state.counters["rasterised"] = static_cast<double>(after.rasterised - before.rasterised);
    state.counters["lookups_per_frame"] = benchmark::Counter(
        static_cast<double>(after.lookups - before.lookups), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScoreText);

// 40 notes on three rails; range(0) = 1 draws them with a second camera into a screen-sized
// texture that a full-screen raw image shows, as the notes view does.
void BM_WorldFrame(benchmark::State& state) {
    auto target = OpenTarget(state);
    if (target == nullptr) {
        return;
    }
    engine::Runtime runtime;
    runtime.GetScreen().SetSize(kWidth, kHeight);
    platform::desktop::SdlRenderer renderer(target->Renderer(), kFonts);
    renderer.SetPresent(false);
    runtime.SetRenderer(&renderer);
    // A layer is one bit in a camera's mask: layer 5 is 1 << 5, or 32.
    constexpr std::int32_t kNotesLayer = 5;
    const bool notesView = state.range(0) != 0;
    engine::GameObject& main = runtime.CreateObject("camera");
    main.GetTransform().SetPosition({0, 0, -10});
    engine::Camera& camera = main.AddComponent<engine::Camera>();
    engine::RenderTexture texture(kWidth, kHeight, "notes");
    texture.followsScreen = true;
    if (notesView) {
        // The main camera gives up the notes layer and the second camera draws nothing else, so
        // each note is still drawn by one camera. With range(0) = 0 this block is skipped and the
        // main camera keeps its own mask.
        camera.cullingMask = ~(1u << kNotesLayer);
        engine::GameObject& notes = runtime.CreateObject("notes camera");
        notes.GetTransform().SetPosition({0, 0, -10});
        engine::Camera& notesCamera = notes.AddComponent<engine::Camera>();
        notesCamera.isMain = false;
        // Alpha 0 leaves the texture clear between the notes, so the full-screen image does not
        // hide what the main camera drew.
        notesCamera.backgroundColor = {0, 0, 0, 0};
        notesCamera.cullingMask = 1u << kNotesLayer;
        notesCamera.targetTexture = &texture;
        engine::GameObject& canvas = runtime.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        auto& image = runtime.CreateObject("NotesView", &canvas.GetTransform())
                          .AddComponent<engine::RawImage>();
        image.texture = &texture;
        // Anchors at opposite corners with no size added stretch the image over its whole parent.
        image.GetRectTransform().SetAnchors({0, 0}, {1, 1});
        image.GetRectTransform().SetSizeDelta({0, 0});
    }
    for (int i = 0; i < 40; ++i) {
        engine::GameObject& note = runtime.CreateObject("note");
        note.layer = kNotesLayer;
        // Rails at x -2, 0 and 2, with heights from -6 up to 5.7 in steps of 0.3: note 4 lands at
        // x 0, y -4.8.
        note.GetTransform().SetPosition(
            {static_cast<float>(i % 3 - 1) * 2.0f, static_cast<float>(i) * 0.3f - 6.0f, 0});
        auto& sprite = note.AddComponent<engine::SpriteRenderer>();
        sprite.shape = engine::SpriteShape::Circle;
        sprite.size = {0.8f, 0.8f};
        sprite.outlineWidth = 0.1f;
    }
    // Ten ticks pass before timing, so the first frames' setup is not measured.
    for (int i = 0; i < 10; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    bench::AllocationScope allocations;
    for (auto _ : state) {
        runtime.Tick(1.0f / 60.0f);
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_WorldFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Turned art straight onto the surface: a gem-sized piece (range(0) texels square) spinning as
// the win screen's do, each turn drawn once a pass, tinted to alpha range(2); range(1) = 0 keeps
// to two pixels at a time. items: pixels of art drawn.
void BM_TurnedArt(benchmark::State& state) {
    auto target = OpenTarget(state);
    if (target == nullptr) {
        return;
    }
    const bool wide = state.range(1) != 0;
    // The call answers with the mode now in force. If that is not the one asked for, the run is
    // skipped, so narrow figures are not reported as wide ones.
    if (platform::desktop::DrawTurnedArtWide(wide) != wide) {
        state.SkipWithError("no wider path on this CPU");
        return;
    }
    platform::desktop::SurfaceCompositor direct(target->Renderer());
    direct.SetSurface(target->Surface());
    const auto side = static_cast<int>(state.range(0));
    platform::desktop::PixelImage art;
    if (!direct.Ready() || !art.Allocate(PIXMAN_a8r8g8b8, side, side)) {
        state.SkipWithError("no surface");
        return;
    }
    // A disc of colour, clear around it, soft at its rim.
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(art.Row(y));
        for (int x = 0; x < side; ++x) {
            // Distance from the middle of the disc to the middle of this texel, hence the halves.
            const float r = std::hypot(x + 0.5f - side * 0.5f, y + 0.5f - side * 0.5f);
            // Coverage falls from full to none over the last texel of the radius. With side 40, a
            // distance of 19 or less gives 255, 19.75 gives 63, and 20 or more gives 0.
            const auto a =
                static_cast<std::uint32_t>(std::clamp(side * 0.5f - r, 0.0f, 1.0f) * 255.0f);
            // Each colour is scaled by the alpha, as pixman's a8r8g8b8 format expects. Red rises
            // with x and blue with y, so the art is not one flat colour.
            row[x] = (a << 24) | ((a * (x * 255 / side) / 255) << 16) | ((a * 200 / 255) << 8) |
                     (a * (y * 255 / side) / 255);
        }
    }
    const float s = static_cast<float>(side);
    // Corners in order round the square. Each quad below uses the same order, so corner i of the
    // art lands on corner i of the quad.
    const std::array<SDL_FPoint, 4> texels{SDL_FPoint{0, 0}, {s, 0}, {s, s}, {0, s}};
    constexpr int kTurns = 24;
    constexpr float kScale = 0.9f;  // a texel and a bit a pixel, as in the game
    std::array<std::array<SDL_FPoint, 4>, kTurns> quads{};
    for (int k = 0; k < kTurns; ++k) {
        // Steps of 0.37 radians reach about 8.5 over 24 turns, more than a full circle, without
        // repeating an angle.
        const float a = static_cast<float>(k) * 0.37f;
        // Six columns and four rows: turn 7 is centred on 140.5, 300.25. The fractions keep the
        // centres off whole pixels. Large pieces overlap, since the columns are only 80 apart.
        const SDL_FPoint centre{60.5f + static_cast<float>(k % 6) * 80.0f,
                                100.25f + static_cast<float>(k / 6) * 200.0f};
        for (std::size_t i = 0; i < 4; ++i) {
            const float x = (texels[i].x - s * 0.5f) * kScale;
            const float y = (texels[i].y - s * 0.5f) * kScale;
            // Each corner is scaled about the art's middle, rotated by the angle and moved to the
            // centre. Doing this ahead of the loop leaves only the drawing in the time.
            quads[static_cast<std::size_t>(k)][i] = {centre.x + x * std::cos(a) - y * std::sin(a),
                                                     centre.y + x * std::sin(a) + y * std::cos(a)};
        }
    }
    const SDL_Color tint{255, 255, 255, static_cast<Uint8>(state.range(2))};
    for (auto _ : state) {
        for (const auto& quad : quads) {
            direct.OverTurned(art, quad, texels, tint);
        }
    }
    // The mode is a global switch that outlasts this call, so the wide path is turned back on for
    // whatever runs next.
    platform::desktop::DrawTurnedArtWide(true);
    // Counts the full scaled square, clear corners included: side 120 gives 108 by 108, or 11664
    // pixels, for each of the 24 turns.
    state.SetItemsProcessed(state.iterations() * kTurns *
                            static_cast<std::int64_t>(s * s * kScale * kScale));
}
// The product gives six runs at full alpha, three sizes in both modes; the two extra ones repeat
// size 120 at alpha 180 to show the cost of a see-through tint.
BENCHMARK(BM_TurnedArt)
    ->ArgsProduct({{40, 120, 240}, {0, 1}, {255}})
    ->Args({120, 0, 180})
    ->Args({120, 1, 180});

}  // namespace

BENCHMARK_MAIN();
