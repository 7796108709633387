#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/view/Camera.h"
#include "engine/view/PortraitViewport.h"
#include "engine/view/Screen.h"
#include "engine/view/SpriteRenderer.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlRenderer.h"

using namespace engine;
using platform::desktop::OffscreenTarget;
using platform::desktop::Painter;
using platform::desktop::SdlRenderer;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One frame of a small world drawn off screen, as the headless screenshots are made.
class DesktopRender : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        target = OffscreenTarget::Open(kWidth, kHeight, error);
        ASSERT_NE(target, nullptr) << error;
        runtime.GetScreen().SetSize(kWidth, kHeight);
        renderer = std::make_unique<SdlRenderer>(target->Renderer(), kFont);
        renderer->SetPresent(false);
        renderer->SetScreenSurface(target->Surface());
        renderer->SetSky({0, 0, 0, 1}, {0, 0, 0, 1});
        runtime.SetRenderer(renderer.get());
        GameObject& cam = runtime.CreateObject("camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
    }

    SpriteRenderer& AddSprite(const char* name, Vector3 position, Vector2 size, Color color,
                              SpriteShape shape = SpriteShape::Rectangle, int order = 0) {
        GameObject& o = runtime.CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.size = size;
        s.color = color;
        s.shape = shape;
        s.sortingOrder = order;
        return s;
    }

    [[nodiscard]] Vector2 ScreenOf(Vector3 world) const {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    [[nodiscard]] SDL_Color At(Vector2 p) const {
        return target->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    Runtime runtime;
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> renderer;
    Camera* camera = nullptr;
};

bool Near(SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) < 12 && std::abs(c.g - g) < 12 && std::abs(c.b - b) < 12;
}

}  // namespace

TEST_F(DesktopRender, NotesBandAndTextLandWhereTheCameraAndLayoutPutThem) {
    const Vector3 bandCentre{0, -3, 0};
    AddSprite("band", bandCentre, {6.0f, 0.8f}, {0, 0, 1, 1}, SpriteShape::Rectangle, -10);
    const Vector3 notePosition{1.5f, 2.0f, 0};
    AddSprite("note", notePosition, {1.0f, 1.0f}, {1, 0, 0, 1}, SpriteShape::Circle);
    const Vector3 overBand{-1.5f, -3.0f, 0};
    AddSprite("note on band", overBand, {0.6f, 0.6f}, {0, 1, 0, 1}, SpriteShape::Diamond);
    const Vector2 textAt{20, 420};
    renderer->AddOverlay([&](Painter& painter, Runtime&) {
        painter.DrawText("HIT", textAt, 30.0f, {1, 1, 1, 1});
    });
    runtime.Tick(1.0f / 60.0f);

    // Centres carry their own colour; the note is drawn over the band by its sorting order.
    EXPECT_TRUE(Near(At(ScreenOf(notePosition)), 255, 0, 0));
    EXPECT_TRUE(Near(At(ScreenOf(bandCentre)), 0, 0, 255));
    EXPECT_TRUE(Near(At(ScreenOf(overBand)), 0, 255, 0));
    // Just outside the note's projected edge and the band's: the sky.
    const Vector2 noteEdge = ScreenOf(notePosition + Vector3{0.5f, 0, 0});
    EXPECT_TRUE(Near(At(noteEdge + Vector2{2, 0}), 0, 0, 0));
    EXPECT_TRUE(Near(At(noteEdge - Vector2{2, 0}), 255, 0, 0));
    const Vector2 bandTop = ScreenOf(bandCentre + Vector3{0, 0.4f, 0});
    EXPECT_TRUE(Near(At(bandTop + Vector2{0, 2}), 0, 0, 0));
    EXPECT_TRUE(Near(At(bandTop - Vector2{0, 2}), 0, 0, 255));
    // The edge is soft: one pixel of blend between the note and the sky.
    int blended = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        const SDL_Color c = At(noteEdge + Vector2{static_cast<float>(dx), 0});
        blended += (c.r > 20 && c.r < 235) ? 1 : 0;
    }
    EXPECT_GE(blended, 1);

    // The text's ink lies inside its line box, starting at its anchor.
    const float width = renderer->GetPainter().MeasureText("HIT", 30.0f);
    EXPECT_GT(width, 30.0f);
    int inkInside = 0;
    int inkOutside = 0;
    for (int y = 380; y < 479; ++y) {
        for (int x = 0; x < 200; ++x) {
            const SDL_Color c = target->PixelAt(x, y);
            if (c.r > 128 && c.g > 128 && c.b > 128) {
                const bool inside =
                    x >= textAt.x && x <= textAt.x + width && y >= textAt.y && y <= textAt.y + 40;
                (inside ? inkInside : inkOutside)++;
            }
        }
    }
    EXPECT_GT(inkInside, 100);
    EXPECT_EQ(inkOutside, 0);
}

TEST_F(DesktopRender, SpritesBehindTheCameraOrDisabledAreNotDrawn) {
    AddSprite("behind", {0, 0, -20}, {50, 50}, {1, 0, 0, 1});
    SpriteRenderer& hidden = AddSprite("hidden", {0, 0, 0}, {2, 2}, {0, 1, 0, 1});
    hidden.GetGameObject().SetActive(false);
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(Near(At({kWidth / 2.0f, kHeight / 2.0f}), 0, 0, 0));
}

// A full-screen opaque backdrop (the menu's) hides the sky, the world and the UI drawn before
// it, to its very edge; one that lets anything through leaves them drawn.
TEST_F(DesktopRender, AnOpaqueBackdropOverTheWholeScreenHidesWhatIsBehindIt) {
    AddSprite("world", {0, 0, 0}, {100, 100}, {1, 0, 0, 1});
    GameObject& canvas = runtime.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto image = [&](const char* name, Vector2 from, Vector2 to, Color color) -> Image& {
        GameObject& o = runtime.CreateObject(name, &canvas.GetTransform());
        auto& i = o.AddComponent<Image>();
        i.color = color;
        i.GetRectTransform().SetAnchors(from, to);
        i.GetRectTransform().SetSizeDelta({0, 0});
        return i;
    };
    image("under", {0.8f, 0}, {1, 1}, {1, 1, 1, 1});
    Image& backdrop = image("backdrop", {0, 0}, {1, 1}, {0, 0, 1, 1});
    image("card", {0.3f, 0.3f}, {0.7f, 0.7f}, {0, 1, 0, 1});

    struct Case {
        const char* what;
        float alpha;
        float inset;  // pixels on every side
        SDL_Color world;
        SDL_Color under;
    };
    const Case cases[] = {
        {"opaque, whole screen", 1.0f, 0.0f, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {"translucent", 0.5f, 0.0f, {128, 0, 128, 255}, {128, 128, 255, 255}},
        {"short of the edges", 1.0f, 20.0f, {255, 0, 0, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backdrop.color.a = c.alpha;
        backdrop.GetRectTransform().SetSizeDelta({-2 * c.inset, -2 * c.inset});
        runtime.Tick(1.0f / 60.0f);
        for (const Vector2 p : {Vector2{5, 240}, Vector2{5, 5}, Vector2{5, kHeight - 5}}) {
            const SDL_Color got = At(p);
            EXPECT_TRUE(Near(got, c.world.r, c.world.g, c.world.b))
                << p.x << "," << p.y << ": " << int(got.r) << " " << int(got.g) << " "
                << int(got.b);
        }
        for (const Vector2 p : {Vector2{kWidth - 5, 240}, Vector2{kWidth - 5, 5}}) {
            const SDL_Color got = At(p);
            EXPECT_TRUE(Near(got, c.under.r, c.under.g, c.under.b))
                << p.x << "," << p.y << ": " << int(got.r) << " " << int(got.g) << " "
                << int(got.b);
        }
        EXPECT_TRUE(Near(At({kWidth / 2.0f, kHeight / 2.0f}), 0, 255, 0)) << "the card on top";
    }
    // Exactly the backdrop's colour where it hides everything, its outer pixels too.
    backdrop.color.a = 1.0f;
    backdrop.GetRectTransform().SetSizeDelta({0, 0});
    runtime.Tick(1.0f / 60.0f);
    for (const Vector2 p : {Vector2{0, 0}, Vector2{kWidth - 1, kHeight - 1}, Vector2{5, 240}}) {
        const SDL_Color got = At(p);
        EXPECT_EQ(got.r, 0);
        EXPECT_EQ(got.g, 0);
        EXPECT_EQ(got.b, 255);
    }
}

namespace {

// A second camera where the main one stands, drawing only the notes' layer into a texture.
class NotesView : public DesktopRender {
protected:
    static constexpr std::int32_t kNotesLayer = 5;

    void SetUp() override {
        DesktopRender::SetUp();
        camera->cullingMask = ~(1u << kNotesLayer);
        GameObject& cam = runtime.CreateObject("notes camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        notesCamera = &cam.AddComponent<Camera>();
        notesCamera->isMain = false;
        notesCamera->backgroundColor = {0, 0, 0, 0};
        notesCamera->cullingMask = 1u << kNotesLayer;
        notesCamera->targetTexture = &texture;
        AddSprite("note", notePosition, {1.0f, 1.0f}, {1, 0, 0, 1}, SpriteShape::Circle)
            .GetGameObject()
            .layer = kNotesLayer;
        AddSprite("band", bandPosition, {6.0f, 0.8f}, {0, 1, 0, 1});
    }

    RawImage& ShowTexture() {
        GameObject& canvas = runtime.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& view = runtime.CreateObject("NotesView", &canvas.GetTransform());
        auto& image = view.AddComponent<RawImage>();
        image.texture = &texture;
        image.GetRectTransform().SetAnchors({0, 0}, {1, 1});
        image.GetRectTransform().SetSizeDelta({0, 0});
        return image;
    }

    const Vector3 notePosition{1.5f, 2.0f, 0};
    const Vector3 bandPosition{0, -3.0f, 0};
    RenderTexture texture{kWidth, kHeight, "notes"};
    Camera* notesCamera = nullptr;
};

}  // namespace

TEST_F(NotesView, ACameraWithATargetDrawsItsLayersThereAndARawImageShowsThem) {
    runtime.Tick(1.0f / 60.0f);
    // The main camera leaves the note to the notes camera, whose picture nothing shows yet.
    EXPECT_TRUE(Near(At(ScreenOf(notePosition)), 0, 0, 0));
    EXPECT_TRUE(Near(At(ScreenOf(bandPosition)), 0, 255, 0));

    RawImage& image = ShowTexture();
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(Near(At(ScreenOf(notePosition)), 255, 0, 0));
    // Where the notes camera drew nothing its picture is clear: the band shows through.
    EXPECT_TRUE(Near(At(ScreenOf(bandPosition)), 0, 255, 0));

    image.color = {1, 1, 1, 0.5f};
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(Near(At(ScreenOf(notePosition)), 128, 0, 0));

    // The right half of the picture stretched over the screen.
    image.color = {1, 1, 1, 1};
    image.uvRect = {0.5f, 0.0f, 0.5f, 1.0f};
    runtime.Tick(1.0f / 60.0f);
    const Vector2 note = ScreenOf(notePosition);
    const float shownX = (note.x / kWidth - 0.5f) * 2.0f * kWidth;
    EXPECT_TRUE(Near(At({shownX, note.y}), 255, 0, 0));

    // Mirrored, by a uv rect of negative width.
    image.uvRect = {1.0f, 0.0f, -1.0f, 1.0f};
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(Near(At({kWidth - note.x, note.y}), 255, 0, 0));
    EXPECT_TRUE(Near(At(note), 0, 0, 0));
}

// A translucent note lands in its layer as colour times alpha; shown, it must not be
// multiplied by its alpha a second time (a half-clear red note over black is half red, not a
// quarter), or every soft edge of the layer shows a dark rim. Also where the image's rect sits
// a fraction of a pixel off the grid, as a letterboxed screen's does. Shown as it is, the
// layer is drawn straight onto the screen; tinted the least bit, through its texture.
TEST_F(NotesView, ATranslucentNoteShowsAtItsOwnAlphaNotTwice) {
    for (SpriteRenderer* s : runtime.Sprites()) {
        if (s->GetGameObject().Name() == "note") {
            s->color = {1, 0, 0, 0.5f};
        }
    }
    RawImage& image = ShowTexture();
    for (const float tint : {1.0f, 0.99f}) {
        for (const float shrink : {0.0f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << "tint " << tint << ", shrink " << shrink);
            image.color = {1, 1, 1, tint};
            image.GetRectTransform().SetSizeDelta({0, -shrink});
            runtime.Tick(1.0f / 60.0f);
            const SDL_Color c = At(ScreenOf(notePosition));
            EXPECT_TRUE(Near(c, 128, 0, 0)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        }
    }
}

TEST_F(NotesView, AScreenSizedTargetIsRemadeWhenTheScreenChangesSize) {
    texture.followsScreen = true;
    ShowTexture();
    runtime.Tick(1.0f / 60.0f);
    auto sizeOf = [this] {
        int w = 0;
        int h = 0;
        SDL_QueryTexture(renderer->TextureOf(texture), nullptr, nullptr, &w, &h);
        return std::pair{w, h};
    };
    EXPECT_EQ(sizeOf(), std::pair(kWidth, kHeight));

    constexpr int kSmallWidth = kWidth / 2;
    constexpr int kSmallHeight = kHeight / 2;
    runtime.GetScreen().SetSize(kSmallWidth, kSmallHeight);
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(texture.Width(), kSmallWidth);
    EXPECT_EQ(sizeOf(), std::pair(kSmallWidth, kSmallHeight));
    // The smaller screen is the surface's top left; the note is still where both cameras
    // put it.
    const Vector3 p = notesCamera->WorldToScreenPoint(notePosition);
    EXPECT_NEAR(p.x, camera->WorldToScreenPoint(notePosition).x, 1e-3f);
    EXPECT_TRUE(Near(At({p.x, p.y + static_cast<float>(kHeight - kSmallHeight)}), 255, 0, 0));
}

// A window wider than 9:16: both cameras draw in the pillarboxed frame, the bars take the main
// camera's background colour, nothing of the world (notes included) spills into them, and the
// frames drawn so allocate nothing.
TEST_F(NotesView, ALetterboxedWorldStaysInsideItsFrameAndTheBarsAroundIt) {
    constexpr int kShortHeight = kHeight / 2;  // 270 × 240: the frame is 135 wide, centred
    runtime.GetScreen().SetSize(kWidth, kShortHeight);
    texture.followsScreen = true;
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
    for (Camera* eye : {camera, notesCamera}) {
        eye->GetGameObject().AddComponent<PortraitViewport>().Fit();
    }
    // A note beyond the frame's right edge, and a band wider than the frame.
    AddSprite("far note", {4.5f, 2.0f, 0}, {1.0f, 1.0f}, {1, 0, 0, 1}, SpriteShape::Circle)
        .GetGameObject()
        .layer = kNotesLayer;
    AddSprite("wide band", {0, 0, 0}, {40.0f, 0.5f}, {0, 0, 1, 1});
    ShowTexture();
    runtime.Tick(1.0f / 60.0f);

    const Rect frame = camera->PixelRect();
    EXPECT_NEAR(frame.x, (kWidth - 135.0f) / 2.0f, 0.5f);
    // Screen points of the shorter screen lie in the lower rows of the taller surface.
    auto shown = [this](Vector2 p) {
        return At({p.x, p.y + static_cast<float>(kHeight - kShortHeight)});
    };
    EXPECT_TRUE(Near(shown(ScreenOf(notePosition)), 255, 0, 0));
    EXPECT_TRUE(Near(shown(ScreenOf({0, 0, 0})), 0, 0, 255));
    const float left = frame.x - 5.0f;
    const float right = frame.xMax() + 5.0f;
    EXPECT_TRUE(Near(shown({left, ScreenOf({0, 0, 0}).y}), 51, 102, 153)) << "the band stops";
    EXPECT_TRUE(Near(shown({right, ScreenOf({4.5f, 2.0f, 0}).y}), 51, 102, 153))
        << "the note beyond the frame is clipped";
    EXPECT_TRUE(Near(shown({left, 5.0f}), 51, 102, 153));

    for (int i = 0; i < 30; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    bench::AllocationScope scope;
    for (int i = 0; i < 60; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

// With SDL's dummy video driver a window opens without a display; the engine's screen follows
// its drawable through a resize, orientation and safe area included.
TEST(DesktopWindowTest, TheScreenFollowsTheWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    platform::desktop::DesktopWindow::Options options;
    options.width = 270;
    options.height = 480;
    auto window = platform::desktop::DesktopWindow::Open(options, error);
    ASSERT_NE(window, nullptr) << error;
    Screen screen;
    window->UpdateScreen(screen);
    EXPECT_EQ(screen.Width(), 270);
    EXPECT_EQ(screen.Height(), 480);
    EXPECT_EQ(screen.GetOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(screen.SafeArea().width, 270.0f);
    EXPECT_EQ(screen.SafeArea().height, 480.0f);

    SDL_SetWindowSize(window->Window(), 640, 360);
    SDL_PumpEvents();
    window->UpdateScreen(screen);
    EXPECT_EQ(screen.Width(), 640);
    EXPECT_EQ(screen.Height(), 360);
    EXPECT_EQ(screen.GetOrientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(screen.SafeArea().width, 640.0f);
}

namespace {

std::vector<Uint32> Pixels(const OffscreenTarget& target) {
    const SDL_Surface* s = target.Surface();
    std::vector<Uint32> out(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        std::memcpy(out.data() + static_cast<std::size_t>(y * s->w),
                    static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                    static_cast<std::size_t>(s->w) * 4);
    }
    return out;
}

// The largest difference of any channel between two pictures.
int MaxDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    int most = a.size() == b.size() ? 0 : 255;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                                   static_cast<int>((b[i] >> shift) & 0xff));
            most = std::max(most, d);
        }
    }
    return most;
}

// The frame the runtime draws through a renderer that never saw it before, over this sky;
// `kept` draws again afterwards.
std::vector<Uint32> DrawnFromScratch(Runtime& runtime, const OffscreenTarget& target,
                                     SdlRenderer& kept, Color bottom, Color top) {
    SdlRenderer fresh(target.Renderer(), kFont);
    fresh.SetPresent(false);
    fresh.SetScreenSurface(target.Surface());
    fresh.SetSky(bottom, top);
    runtime.SetRenderer(&fresh);
    runtime.Tick(1.0f / 60.0f);
    runtime.SetRenderer(&kept);
    return Pixels(target);
}

}  // namespace

// Sprites that hold still are drawn once into the background with the sky; the picture must be
// the one drawn from scratch, and a kept sprite that moves or changes colour must show at once.
TEST_F(DesktopRender, StillSpritesKeptInTheBackgroundDrawAsFromScratch) {
    Color bottom{0.2f, 0.4f, 0.8f, 1};
    Color top{0.6f, 0.8f, 1.0f, 1};
    renderer->SetSky(bottom, top);
    SpriteRenderer& rail = AddSprite("rail", {-1, 0, 0}, {0.3f, 12}, {1, 1, 1, 0.5f});
    AddSprite("band", {0, -3, 0}, {5, 1}, {0.9f, 0.9f, 1, 0.7f}, SpriteShape::RoundedRectangle);
    SpriteRenderer& note =
        AddSprite("note", {0, 3, 0}, {0.8f, 0.8f}, {1, 0.8f, 0.1f, 1}, SpriteShape::Circle, 1);
    auto fromScratch = [&] { return DrawnFromScratch(runtime, *target, *renderer, bottom, top); };
    for (int i = 0; i < 30; ++i) {
        note.GetTransform().SetPosition({0, 3.0f - 0.1f * static_cast<float>(i), 0});
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(Pixels(*target), fromScratch());

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a kept sprite moves",
         [&] {
             rail.GetTransform().SetPosition({1, 0, 0});
         }},
        {"a kept sprite changes colour",
         [&] {
             rail.color = {1, 0, 0, 1};
         }},
        {"a kept sprite is disabled", [&] { rail.SetEnabled(false); }},
        {"the sky changes",
         [&] {
             bottom = {0.1f, 0.1f, 0.2f, 1};
             renderer->SetSky(bottom, top);
         }},
    };
    for (const Change& change : changes) {
        for (int i = 0; i < 15; ++i) {
            runtime.Tick(1.0f / 60.0f);  // long enough for what changed before to be kept again
        }
        const std::vector<Uint32> before = Pixels(*target);
        change.apply();
        runtime.Tick(1.0f / 60.0f);
        const std::vector<Uint32> shown = Pixels(*target);
        EXPECT_NE(shown, before) << change.what;
        // Until what changed is kept again, the still sprites left come from their own layer,
        // drawn by SDL where the screen is drawn by pixman: soft edges round by a few levels.
        EXPECT_LE(MaxDifference(shown, fromScratch()), 3) << change.what;
    }
}

// While the sky cross-fades, the still sprites over a moving one come from a layer of their own:
// every frame must look as drawn from scratch (SDL's layer and pixman's screen round soft
// edges a few levels apart), and a kept sprite that changes must show at once.
TEST_F(DesktopRender, StillSpritesOverAMovingOneUnderAMovingSkyDrawAsFromScratch) {
    Color bottom{0.2f, 0.4f, 0.8f, 1};
    const Color top{0.6f, 0.8f, 1.0f, 1};
    SpriteRenderer& plant =
        AddSprite("plant", {0, 0, 0}, {2, 3}, {0.3f, 0.8f, 0.3f, 1}, SpriteShape::Circle, 0);
    SpriteRenderer& rail =
        AddSprite("rail", {0, 0, 0}, {0.3f, 12}, {1, 1, 1, 0.5f}, SpriteShape::Rectangle, 1);
    AddSprite("band", {0, -3, 0}, {5, 1}, {0.9f, 0.9f, 1, 0.7f}, SpriteShape::RoundedRectangle, 2);
    auto fromScratch = [&] { return DrawnFromScratch(runtime, *target, *renderer, bottom, top); };
    auto step = [&](int i) {
        bottom.r = 0.2f + 0.01f * static_cast<float>(i % 40);  // the sky never holds
        renderer->SetSky(bottom, top);
        plant.GetTransform().SetPosition({0.02f * static_cast<float>(i % 7), 0, 0});
        runtime.Tick(1.0f / 60.0f);
    };
    for (int i = 0; i < 30; ++i) {
        step(i);
    }
    // Read before the fresh frame draws. Blended through pixman from its read-back, the layer's
    // soft edges round by up to four levels against drawing them straight.
    constexpr int kLayerRounding = 4;
    const std::vector<Uint32> settled = Pixels(*target);
    EXPECT_LE(MaxDifference(settled, fromScratch()), kLayerRounding);
    rail.color = {1, 0, 0, 1};
    step(30);
    const std::vector<Uint32> shown = Pixels(*target);
    EXPECT_LE(MaxDifference(shown, fromScratch()), 3);
    const Vector2 onRail = ScreenOf({0, 4, 0});
    EXPECT_TRUE(Near(At(onRail), 255, 0, 0));
    // A rail moved by a few pixels is drawn into its layer again: none of where it was shows
    // from the tiles the two share.
    rail.GetTransform().SetPosition({0.1f, 0, 0});
    for (int i = 31; i < 50; ++i) {
        step(i);
    }
    const std::vector<Uint32> moved = Pixels(*target);
    EXPECT_LE(MaxDifference(moved, fromScratch()), kLayerRounding);
}

// The notes' layer is cleared only where the last frame drew: a note that moves leaves no
// trail, on a layer that was drawn into for many frames.
// A note drawn as art (pixman draws it straight into the layer's pixels, where the software
// renderer can) or as a shape (SDL draws it into the layer).
TEST_F(NotesView, ANoteThatMovesLeavesNoTrail) {
    ShowTexture();
    SpriteRenderer* note = nullptr;
    for (SpriteRenderer* s : runtime.Sprites()) {
        note = s->GetGameObject().Name() == "note" ? s : note;
    }
    ASSERT_NE(note, nullptr);
    renderer->SetArtDirectory(SPROUT_TEST_ART_DIR);
    for (const char* art : {"note_water", ""}) {
        SCOPED_TRACE(art);
        note->spriteName = art;
        note->color = *art != '\0' ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1};
        note->GetTransform().SetPosition(notePosition);
        runtime.Tick(1.0f / 60.0f);
        const SDL_Color still = At(ScreenOf(notePosition));
        EXPECT_GT(std::max({still.r, still.g, still.b}), 150);  // red, or the water drop's blue
        for (int i = 0; i < 20; ++i) {
            note->GetTransform().SetPosition(notePosition -
                                             Vector3{0, 0.2f * static_cast<float>(i), 0});
            runtime.Tick(1.0f / 60.0f);
        }
        EXPECT_TRUE(Near(At(ScreenOf(notePosition)), 0, 0, 0));
        const SDL_Color moved = At(ScreenOf(notePosition - Vector3{0, 3.8f, 0}));
        EXPECT_TRUE(Near(moved, still.r, still.g, still.b));
    }
}

// What overlaps is joined, and what a join comes to overlap too, so no pixel is in two rects;
// past its capacity the damage is one rect around it all.
TEST(DamageRects, OverlapsAreJoinedUntilNoneRemainAndOverflowIsOneRect) {
    platform::desktop::Damage damage;
    damage.Add({0, 0, 10, 10});
    damage.Add({30, 0, 10, 10});
    damage.Add({100, 100, 0, 5});  // empty: nothing
    EXPECT_EQ(damage.Rects().size(), 2u);
    damage.Add({5, 5, 30, 2});  // bridges both
    ASSERT_EQ(damage.Rects().size(), 1u);
    const SDL_Rect joined = damage.Rects()[0];
    EXPECT_EQ(joined.x, 0);
    EXPECT_EQ(joined.w, 40);
    EXPECT_EQ(joined.h, 10);

    damage.Clear();
    for (int i = 0; i < static_cast<int>(platform::desktop::Damage::kCapacity) + 1; ++i) {
        damage.Add({i * 20, 0, 10, 10});
    }
    ASSERT_EQ(damage.Rects().size(), 1u);
    EXPECT_EQ(damage.Rects()[0].w,
              static_cast<int>(platform::desktop::Damage::kCapacity) * 20 + 10);
}

// A text is laid out once per string, size and scale: what it shows after each change must be
// what a renderer that never saw it before draws.
TEST_F(DesktopRender, AKeptTextLayoutFollowsItsStringSizeAndScale) {
    GameObject& canvas = runtime.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& o = runtime.CreateObject("Score", &canvas.GetTransform());
    auto& text = o.AddComponent<Text>();
    text.alignment = TextAnchor::MiddleCenter;
    text.fontSize = 40;
    text.color = {1, 1, 1, 1};
    text.shadowColor = {0, 0, 0, 0.5f};
    text.GetRectTransform().SetAnchors({0, 0}, {1, 1});
    text.GetRectTransform().SetSizeDelta({0, 0});
    auto fromScratch = [&] {
        return DrawnFromScratch(runtime, *target, *renderer, {0, 0, 0, 1}, {0, 0, 0, 1});
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"first shown", [&] { text.SetText("120"); }},
        {"a new string", [&] { text.SetText("1450\nx12"); }},
        {"a new size", [&] { text.fontSize = 28; }},
        {"a new scale",
         [&] {
             o.GetTransform().SetLocalScale({1.4f, 1.4f, 1});
         }},
        {"a new face", [&] { text.font = Font::Display; }},
    };
    for (const Change& change : changes) {
        change.apply();
        runtime.Tick(1.0f / 60.0f);
        runtime.Tick(1.0f / 60.0f);
        EXPECT_EQ(Pixels(*target), fromScratch()) << change.what;
    }
}

// The red edge of a miss fades from each side of the screen inwards, the same on all four.
TEST_F(DesktopRender, TheRedEdgeFadesInwardsFromEverySide) {
    renderer->Effects().FlashEdges(10.0f);
    runtime.Tick(1.0f / 60.0f);
    const float band = std::min(kWidth, kHeight) * 0.08f;
    auto red = [&](float x, float y) { return static_cast<int>(At({x, y}).r); };
    const float midX = kWidth * 0.5f;
    const float midY = kHeight * 0.5f;
    // From the left edge in, then the same steps from the others.
    std::vector<int> left;
    for (float d : {0.0f, band * 0.25f, band * 0.5f, band * 0.75f, band + 1.0f}) {
        left.push_back(red(d, midY));
        EXPECT_NEAR(red(static_cast<float>(kWidth) - 1.0f - d, midY), left.back(), 3) << d;
        EXPECT_NEAR(red(midX, d), left.back(), 3) << d;
        EXPECT_NEAR(red(midX, static_cast<float>(kHeight) - 1.0f - d), left.back(), 3) << d;
    }
    EXPECT_GT(left[0], 40);
    for (std::size_t i = 1; i < left.size(); ++i) {
        EXPECT_LT(left[i], left[i - 1]) << i;
    }
    EXPECT_EQ(left.back(), 0);
    EXPECT_EQ(At({midX, midY}).r, 0);
}
