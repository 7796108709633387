// What the GPU draws its own way: the sky as one quad, and the notes' layer straight onto the
// screen, or its texture cleared and shown only where the last frame drew. Needs a display (Xvfb
// with Mesa will do); skipped without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlRenderer.h"

using namespace engine;
using platform::desktop::DesktopWindow;
using platform::desktop::SdlRenderer;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GpuDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // The other desktop tests pin SDL to its dummy driver, which has no GPU.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
            _driver = driver;
        }
        unsetenv("SDL_VIDEODRIVER");
        std::string why;
        if (!DesktopWindow::DisplayAvailable(why)) {
            GTEST_SKIP() << why;
        }
        DesktopWindow::Options o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        o.hidden = true;
        o.renderer = platform::desktop::RendererChoice::Gpu;
        window = DesktopWindow::Open(o, why);
        if (window == nullptr) {
            GTEST_SKIP() << why;
        }
        runtime.GetScreen().SetSize(kWidth, kHeight);
        renderer = std::make_unique<SdlRenderer>(window->Renderer(), kFont);
        renderer->SetPresent(false);
        runtime.SetRenderer(renderer.get());
        GameObject& cam = runtime.CreateObject("camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
    }

    void TearDown() override {
        renderer.reset();
        window.reset();
        if (!_driver.empty()) {
            setenv("SDL_VIDEODRIVER", _driver.c_str(), 1);
        }
    }

    // Screen pixels, y up, as the engine counts them.
    [[nodiscard]] SDL_Color At(Vector2 p) const {
        const SDL_Rect one{static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y), 1, 1};
        Uint32 argb = 0;
        SDL_RenderReadPixels(window->Renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &argb, 4);
        return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                         static_cast<Uint8>(argb), 255};
    }
    [[nodiscard]] Vector2 ScreenOf(Vector3 world) const {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    std::unique_ptr<DesktopWindow> window;
    Runtime runtime;
    std::unique_ptr<SdlRenderer> renderer;
    Camera* camera = nullptr;

private:
    std::string _driver;
};

::testing::AssertionResult Near(SDL_Color c, int r, int g, int b, int slack = 3) {
    if (std::abs(c.r - r) <= slack && std::abs(c.g - g) <= slack && std::abs(c.b - b) <= slack) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << int(c.r) << " " << int(c.g) << " " << int(c.b)
                                         << ", not " << r << " " << g << " " << b;
}

}  // namespace

// Its top row is the top colour, its bottom row the bottom one, and it runs evenly between:
// painted straight while it moves, and from the kept background once it has held still.
TEST_F(GpuDrawing, TheSkyRunsFromItsTopColourToItsBottomColour) {
    renderer->SetSky({1, 0, 0, 1}, {0, 0, 1, 1});
    for (const int frames : {1, 15}) {
        for (int i = 0; i < frames; ++i) {
            runtime.Tick(1.0f / 60.0f);
        }
        EXPECT_TRUE(Near(At({10, kHeight - 1}), 0, 0, 255)) << frames << " frames, top row";
        EXPECT_TRUE(Near(At({10, 0}), 255, 0, 0)) << frames << " frames, bottom row";
        EXPECT_TRUE(Near(At({200, kHeight / 4.0f}), 191, 0, 64)) << frames << " frames";
        EXPECT_TRUE(Near(At({100, kHeight * 0.75f}), 64, 0, 191)) << frames << " frames";
    }
}

// The notes' layer drawn either way: straight onto the screen, when its image shows it as it
// is, or into its texture, cleared and shown only where the last frame drew, when the image is
// tinted the least bit. A note that moves for many frames leaves no trail, even beside it where
// it was a frame ago; a note that stays shows the right way up; a translucent note blends over
// the world as if drawn on it; and the world under the texture's clear parts shows through.
class GpuNotes : public GpuDrawing, public ::testing::WithParamInterface<float> {};

TEST_P(GpuNotes, AMovingNoteLeavesNoTrailAndATranslucentOneBlendsOverTheWorld) {
    constexpr std::int32_t kNotesLayer = 5;
    renderer->SetSky({0, 0, 0, 1}, {0, 0, 0, 1});
    camera->cullingMask = ~(1u << kNotesLayer);
    GameObject& eye = runtime.CreateObject("notes camera");
    eye.GetTransform().SetPosition({0, 0, -10});
    Camera& notesCamera = eye.AddComponent<Camera>();
    notesCamera.isMain = false;
    notesCamera.backgroundColor = {0, 0, 0, 0};
    notesCamera.cullingMask = 1u << kNotesLayer;
    RenderTexture texture{kWidth, kHeight, "notes"};
    notesCamera.targetTexture = &texture;
    GameObject& canvas = runtime.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& view = runtime.CreateObject("NotesView", &canvas.GetTransform()).AddComponent<RawImage>();
    view.texture = &texture;
    view.color = {1, 1, 1, GetParam()};
    view.GetRectTransform().SetAnchors({0, 0}, {1, 1});
    view.GetRectTransform().SetSizeDelta({0, 0});
    auto add = [&](const char* name, Vector3 at, Vector2 size, Color color) -> SpriteRenderer& {
        GameObject& o = runtime.CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.size = size;
        s.color = color;
        return s;
    };
    const Vector3 start{1.5f, 2.0f, 0};
    SpriteRenderer& note = add("note", start, {1, 1}, {1, 0, 0, 1});
    note.shape = SpriteShape::Circle;
    note.GetGameObject().layer = kNotesLayer;
    const Vector3 band{0, -3.0f, 0};
    add("band", band, {6.0f, 0.8f}, {0, 1, 0, 1});
    // A second note that stays, pointing up: the texture holds two parts drawn.
    const Vector3 still{-1.5f, 1.0f, 0};
    SpriteRenderer& triangle = add("still note", still, {1, 1}, {0, 0, 1, 1});
    triangle.shape = SpriteShape::Triangle;
    triangle.GetGameObject().layer = kNotesLayer;
    const Vector3 half{-2.0f, -3.0f, 0};
    add("half note", half, {0.6f, 0.6f}, {1, 0, 0, 0.5f}).GetGameObject().layer = kNotesLayer;
    for (int i = 0; i < 20; ++i) {
        note.GetTransform().SetPosition(start - Vector3{0, 0.2f * static_cast<float>(i), 0});
        runtime.Tick(1.0f / 60.0f);
    }
    const Vector3 now = start - Vector3{0, 3.8f, 0};
    EXPECT_TRUE(Near(At(ScreenOf(start)), 0, 0, 0)) << "where it was";
    EXPECT_TRUE(Near(At(ScreenOf(now)), 255, 0, 0)) << "where it is";
    // Outside the circle, inside its last place and the rect drawn around it now.
    EXPECT_TRUE(Near(At(ScreenOf(now + Vector3{0.4f, 0.4f, 0})), 0, 0, 0)) << "beside it";
    EXPECT_TRUE(Near(At(ScreenOf(still + Vector3{-0.35f, -0.4f, 0})), 0, 0, 255)) << "its base";
    EXPECT_TRUE(Near(At(ScreenOf(still + Vector3{-0.35f, 0.4f, 0})), 0, 0, 0)) << "by its tip";
    EXPECT_TRUE(Near(At(ScreenOf(half)), 128, 128, 0)) << "half red over the green band";
    EXPECT_TRUE(Near(At(ScreenOf(band)), 0, 255, 0)) << "the world under the clear texture";
}

// 1: shown as it is, so drawn straight; 0.99: tinted, so drawn into its texture.
INSTANTIATE_TEST_SUITE_P(BothWays, GpuNotes, ::testing::Values(1.0f, 0.99f));
