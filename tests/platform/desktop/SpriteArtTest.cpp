#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlRenderer.h"

using namespace engine;
using platform::desktop::OffscreenTarget;
using platform::desktop::SdlRenderer;
using platform::desktop::SpriteAtlas;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A white square: what is drawn is the sprite's tint.
constexpr const char* kWhite = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40">)"
                               R"(<rect width="40" height="40" fill="#FFFFFF"/></svg>)";
// A frame: red borders 10 units wide around a green middle, sliced in the green just inside,
// as a panel is sliced in its flat body.
constexpr const char* kFrame =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" data-slice="12">)"
    R"(<rect width="36" height="36" fill="#FF0000"/>)"
    R"(<rect x="10" y="10" width="16" height="16" fill="#00FF00"/></svg>)";

// A translucent card with a soft shadow, sliced wide enough that its edges are drawn from exact
// copies; and the same card with a faint dot in its middle, so its middle is not one colour.
#define SPROUT_CARD(dot)                                                                       \
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 140 140" data-slice="60">)"        \
    R"(<rect x="2" y="4" width="136" height="134" rx="34" fill="#1E2A44" opacity="0.1"/>)"     \
    R"(<rect x="6" y="4" width="128" height="128" rx="30" fill="#FFFFFF" opacity="0.9"/>)" dot \
    "</svg>"
constexpr const char* kCard = SPROUT_CARD("");
constexpr const char* kDottedCard =
    SPROUT_CARD(R"(<rect x="68" y="68" width="4" height="4" fill="#E0E0E0" opacity="0.9"/>)");
#undef SPROUT_CARD

// A world and a canvas drawn off screen, with art written to a folder of its own.
class SpriteArt : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        dir = fs::temp_directory_path() / ("sprout-art-" + std::to_string(getpid()));
        fs::create_directories(dir);
        Write("white", kWhite);
        Write("frame", kFrame);
        Write("card", kCard);
        Write("dotted_card", kDottedCard);
        Write("circle_knob", kWhite);
        Write("broken", "<svg this is not");
        Write("empty", "");
        std::string error;
        target = OffscreenTarget::Open(kWidth, kHeight, error);
        ASSERT_NE(target, nullptr) << error;
        runtime.GetScreen().SetSize(kWidth, kHeight);
        renderer = std::make_unique<SdlRenderer>(target->Renderer(), kFont);
        renderer->SetPresent(false);
        renderer->SetScreenSurface(target->Surface());
        renderer->SetSky({0, 0, 0, 1}, {0, 0, 0, 1});
        renderer->SetArtDirectory(dir.string());
        runtime.SetRenderer(renderer.get());
        GameObject& cam = runtime.CreateObject("camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
    }
    void TearDown() override {
        runtime.SetRenderer(nullptr);
        renderer.reset();
        target.reset();
        // SDL keeps the text of its last error per thread until it quits; bad art sets one.
        SDL_Quit();
        fs::remove_all(dir);
    }

    void Write(const std::string& name, const char* svg) const {
        std::ofstream(dir / (name + ".svg")) << svg;
    }
    SpriteRenderer& AddSprite(const char* art, Vector3 position, Vector2 size,
                              Color color = Color::White()) {
        GameObject& o = runtime.CreateObject(art);
        o.GetTransform().SetPosition(position);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.spriteName = art;
        s.size = size;
        s.color = color;
        return s;
    }
    Image& AddImage(const char* art, Rect pixels, Color color = Color::White()) {
        if (canvas == nullptr) {
            canvas = &runtime.CreateObject("canvas");
            canvas->AddComponent<Canvas>();
        }
        GameObject& o = runtime.CreateObject(art, &canvas->GetTransform());
        auto& image = o.AddComponent<Image>();
        image.spriteName = art;
        image.color = color;
        RectTransform& rect = image.GetRectTransform();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition({pixels.x, pixels.y});
        rect.SetSizeDelta({pixels.width, pixels.height});
        return image;
    }
    void Frame() { runtime.Tick(1.0f / 60.0f); }
    // Every pixel of the last frame, row by row.
    [[nodiscard]] std::vector<SDL_Color> Shot() const {
        std::vector<SDL_Color> out;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                out.push_back(target->PixelAt(x, y));
            }
        }
        return out;
    }
    [[nodiscard]] Vector2 ScreenOf(Vector3 world) const {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // Engine screen pixels, y up.
    [[nodiscard]] SDL_Color At(Vector2 p) const {
        return target->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // The placeholder's cells alternate: some points around a centre are magenta.
    [[nodiscard]] bool ShowsChecker(Vector2 centre) const {
        int magenta = 0;
        for (const Vector2 d :
             {Vector2{-5, -5}, Vector2{5, -5}, Vector2{-5, 5}, Vector2{5, 5}, Vector2{0, 0}}) {
            const SDL_Color c = At(centre + d);
            magenta += (c.r > 200 && c.g < 40 && c.b > 200) ? 1 : 0;
        }
        return magenta > 0;
    }
    [[nodiscard]] std::int64_t Rasters() { return renderer->Atlas().Rasterisations(); }

    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    fs::path dir;
    Runtime runtime;
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> renderer;
    Camera* camera = nullptr;
    GameObject* canvas = nullptr;
};

bool Near(SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) < 16 && std::abs(c.g - g) < 16 && std::abs(c.b - b) < 16;
}
int Mentions(const LogCapture& log, std::string_view text, LogLevel level = LogLevel::Warning) {
    int n = 0;
    for (const LogCapture::Line& line : log.Lines()) {
        n += line.level == level && line.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(SpriteArt, ArtIsDrawnTintedByTheSpritesColour) {
    AddSprite("white", {-1.5f, 2, 0}, {1, 1}, {1, 0.5f, 0, 1});
    AddImage("white", {20, 20, 60, 40}, {0, 0, 1, 1});
    Frame();
    EXPECT_TRUE(Near(At(ScreenOf({-1.5f, 2, 0})), 255, 128, 0));
    EXPECT_TRUE(Near(At({50, 40}), 0, 0, 255));
}

// A missing file, a file that is not SVG, an empty one, a name that is not a file name: one
// warning naming the art each, however many frames draw it, and a magenta checker where it
// would be.
TEST_F(SpriteArt, MissingOrUnreadableArtWarnsOnceAndDrawsAPlaceholder) {
    struct Case {
        const char* name;
        const char* warning;
    };
    const Case cases[] = {
        {"nowhere", "missing art"},
        {"broken", "(no <svg> with a viewBox or a size)"},
        {"empty", "empty file"},
        {"../white", "is not a file name"},
    };
    LogCapture log;
    float x = -2.4f;
    for (const Case& c : cases) {
        AddSprite(c.name, {x, 0, 0}, {1.2f, 1.2f});
        x += 1.6f;
    }
    AddImage("nowhere", {100, 400, 60, 60});
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    x = -2.4f;
    for (const Case& c : cases) {
        EXPECT_EQ(Mentions(log, c.name), 1) << c.name;
        EXPECT_EQ(Mentions(log, c.warning), 1) << c.name;
        EXPECT_TRUE(ShowsChecker(ScreenOf({x, 0, 0}))) << c.name;
        x += 1.6f;
    }
    // The sprite and the image of the same name share the one warning, which names the file.
    EXPECT_EQ(Mentions(log, (dir / "nowhere.svg").string()), 1);
    EXPECT_TRUE(ShowsChecker({130, 430}));
}

// Crisp at every scale: a sprite twice as large on screen gets a raster twice as wide; the
// same size again is found in the cache, and a new drawable size makes the rasters again.
TEST_F(SpriteArt, EachDrawnSizeIsRasterisedOnceAndANewScreenSizeRedrawsThem) {
    SpriteRenderer& sprite = AddSprite("white", {0, 0, 0}, {1, 1});
    Frame();
    const std::int64_t first = Rasters();
    EXPECT_EQ(first, 1);
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(Rasters(), first);

    const float small = ScreenOf({0.5f, 0, 0}).x - ScreenOf({-0.5f, 0, 0}).x;
    sprite.GetTransform().SetLocalScale({2, 2, 1});
    Frame();
    Frame();
    EXPECT_EQ(Rasters(), first + 1);
    const SpriteAtlas::Art* art = renderer->Atlas().Find("white");
    ASSERT_NE(art, nullptr);
    const SpriteAtlas::Region large = renderer->Atlas().Raster(*art, small * 2.0f);
    EXPECT_GE(large.widthPx, static_cast<int>(small * 2.0f));
    EXPECT_LT(large.widthPx, static_cast<int>(small * 2.0f * 1.2f) + 1);
    EXPECT_EQ(Rasters(), first + 1);  // that was the one just drawn

    sprite.GetTransform().SetLocalScale({1, 1, 1});
    Frame();
    EXPECT_EQ(Rasters(), first + 1);

    runtime.GetScreen().SetSize(kWidth * 2, kHeight * 2);
    Frame();
    EXPECT_EQ(Rasters(), first + 2);
}

// The step a size is rasterised at covers it, within a quarter octave, for any request.
TEST(SpriteAtlasSteps, AStepCoversItsSizeWithinAQuarterOctave) {
    for (const float px : {0.0f, 3.0f, 17.0f, 64.0f, 64.5f, 100.0f, 999.0f, 4000.0f}) {
        const int step = SpriteAtlas::StepWidth(px);
        EXPECT_GE(static_cast<float>(step), std::max(px, 4.0f)) << px;
        EXPECT_LE(static_cast<float>(step), std::max(px, 4.0f) * 1.19f + 1.0f) << px;
    }
    EXPECT_EQ(SpriteAtlas::StepWidth(60.0f), SpriteAtlas::StepWidth(62.0f));
    for (const float bad : {-5.0f, std::nanf(""), 1e30f}) {
        EXPECT_GE(SpriteAtlas::StepWidth(bad), 4) << bad;
        EXPECT_LE(SpriteAtlas::StepWidth(bad), 8192) << bad;
    }
}

// Pooled objects wait inactive; their art is made before the frame that first shows them.
TEST_F(SpriteArt, InactiveSpritesOfTheSceneArePrewarmed) {
    SpriteRenderer& pooled = AddSprite("white", {1, 1, 0}, {0.7f, 0.7f});
    pooled.GetGameObject().SetActive(false);
    Frame();
    const std::int64_t made = Rasters();
    EXPECT_EQ(made, 1);
    pooled.GetGameObject().SetActive(true);
    Frame();
    EXPECT_EQ(Rasters(), made);
    EXPECT_TRUE(Near(At(ScreenOf({1, 1, 0})), 255, 255, 255));
}

// A sliced image keeps its borders at their size in points (here half a pixel each: the screen
// is half of 540x960) however long it is drawn; the middle stretches.
TEST_F(SpriteArt, SlicedImagesKeepTheirBordersAndStretchTheMiddle) {
    Image& wide = AddImage("frame", {10, 300, 240, 60});
    wide.type = Image::Type::Sliced;
    Image& tall = AddImage("frame", {10, 20, 40, 200});
    tall.type = Image::Type::Sliced;
    Frame();
    // The red is 10 units = 5 px wide on every side.
    for (const Rect r : {Rect{10, 300, 240, 60}, Rect{10, 20, 40, 200}}) {
        const Vector2 c = r.Center();
        EXPECT_TRUE(Near(At({r.x + 2, c.y}), 255, 0, 0)) << r.width;
        EXPECT_TRUE(Near(At({r.x + 8, c.y}), 0, 255, 0)) << r.width;
        EXPECT_TRUE(Near(At({r.xMax() - 3, c.y}), 255, 0, 0)) << r.width;
        EXPECT_TRUE(Near(At({r.xMax() - 8, c.y}), 0, 255, 0)) << r.width;
        EXPECT_TRUE(Near(At({c.x, r.y + 2}), 255, 0, 0)) << r.width;
        EXPECT_TRUE(Near(At({c.x, r.yMax() - 8}), 0, 255, 0)) << r.width;
    }
}

// A card whose middle is one colour is filled there on the software renderer, and its edges are
// drawn only up to the fill: the picture must be the one its art gives (the same card with a
// dot in the middle is drawn from its art alone), without a seam. Compared from the third frame,
// once the painter copies the cut edges at their size (before, a cut edge is stretched on its
// own for a frame or two), and on the left half: the atlas places the two arts apart, and a
// texel's rounding there can move their right edges by a level or two of their own.
TEST_F(SpriteArt, ACardsFlatMiddleLooksAsItsArtDrawsIt) {
    AddImage("", {0, 0, kWidth, kHeight}, {0.95f, 0.55f, 0.2f, 1});  // what shows through
    const Rect at{5, 80, 260, 320};
    Image& card = AddImage("card", at, {0.3f, 0.8f, 0.5f, 0.85f});
    card.type = Image::Type::Sliced;
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    const std::vector<SDL_Color> filled = Shot();
    card.spriteName = "dotted_card";
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    const std::vector<SDL_Color> art = Shot();
    int most = 0;
    const auto half = static_cast<int>(at.Center().x) - 60;  // clear of the dot's blur
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < half; ++x) {
            const auto i = static_cast<std::size_t>(y * kWidth + x);
            most = std::max({most, std::abs(filled[i].r - art[i].r),
                             std::abs(filled[i].g - art[i].g), std::abs(filled[i].b - art[i].b)});
        }
    }
    EXPECT_LE(most, 2);
    // The fill is the card's colour over what shows through: 0.85 × 0.9 of it.
    EXPECT_TRUE(Near(target->PixelAt(40, 240), 113, 185, 107));
}

// Looks come from the art, not from the name: an image called like a knob with square art is
// square, and an image without a sprite is a plain rect in its colour.
TEST_F(SpriteArt, TheRendererDoesNotGuessALookFromAName) {
    AddImage("circle_knob", {20, 20, 80, 80}, {0, 1, 0, 1});
    Image& plain = AddImage("", {150, 20, 80, 80}, {0, 0, 1, 1});
    plain.spriteName.clear();
    Frame();
    EXPECT_TRUE(Near(At({22, 22}), 0, 255, 0));
    EXPECT_TRUE(Near(At({98, 98}), 0, 255, 0));
    EXPECT_TRUE(Near(At({152, 22}), 0, 0, 255));
    EXPECT_TRUE(Near(At({228, 98}), 0, 0, 255));
}

// On the software renderer, stretched or tinted art and translucent rects are drawn from copies
// made at their size and tint once drawn in two frames running. The picture must stay the one
// drawn directly (within a level of rounding), and a new tint must show at once.
TEST_F(SpriteArt, ArtAndFillsDrawnFromCopiesLookAsDrawnDirectly) {
    AddSprite("frame", {-0.5f, 1, 0}, {3.3f, 2.1f}, {1, 0.8f, 0.6f, 0.9f});
    Image& panel = AddImage("white", {20, 40, 210, 130}, {0.2f, 0.6f, 1.0f, 0.7f});
    AddImage("", {0, 0, 270, 480}, {0, 0, 0, 0.4f});  // a dimmed screen
    auto difference = [](const std::vector<SDL_Color>& a, const std::vector<SDL_Color>& b) {
        int most = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            most = std::max({most, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g),
                             std::abs(a[i].b - b[i].b)});
        }
        return most;
    };
    Frame();
    const std::vector<SDL_Color> direct = Shot();
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_LE(difference(direct, Shot()), 2) << "frame " << i + 2;
    }
    panel.color = {1, 0.2f, 0.2f, 1};
    Frame();
    // Under the dimming: 60 % of the new tint.
    EXPECT_TRUE(Near(At({120, 100}), 153, 31, 31));
}
