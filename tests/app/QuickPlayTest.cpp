// Quick play on the desktop: choosing the level from the catalogue the build made, running it
// headless, and one frame of it checked against where the camera and the rect tree put things.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "app/AppOptions.h"
#include "app/DesktopApp.h"
#include "app/QuickPlayChoice.h"
#include "app/QuickPlaySession.h"
#include "app/WorldLook.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"
#include "gameplay/gems/GemVFXController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/KeyboardTapSource.h"
#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlRenderer.h"
#include "platform/headless/RecordingHaptics.h"
#include "presentation/plant/PlantController.h"
#include "presentation/plant/PlantDancingAnimationController.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Content() {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    return build != nullptr ? std::string(build) + "/content" : "";
}

app::AppOptions Options(const char* song) {
    app::AppOptions o;
    o.quickPlaySong = song;
    return o;
}

TEST(QuickPlayChoice, PicksTheCatalogueSongAndDifficulty) {
    ASSERT_NE(Content(), "") << "run through ctest";
    struct Case {
        const char* song;
        std::optional<std::string> difficulty;
        std::optional<float> speed;
        const char* name;
        std::int32_t id;
        float multiplier;
    };
    const Case cases[] = {
        {"First Sprout", {}, {}, "Normal", 1, 1.0f},    // the menu's difficulty
        {"first sprout", "hard", {}, "Hard", 2, 1.3f},  // names ignore case
        {"Sunny Rows", "Easy", 1.5f, "Easy", 0, 1.5f},  // --speed wins
        {"Thunder Bloom", {}, 0.5f, "Normal", 1, 0.5f},
    };
    for (const Case& c : cases) {
        app::AppOptions o = Options(c.song);
        o.difficulty = c.difficulty;
        o.speed = c.speed;
        std::string error;
        const auto level = app::ChooseQuickPlayLevel(Content(), o, error);
        ASSERT_TRUE(level.has_value()) << c.song << ": " << error;
        EXPECT_TRUE(SDL_strcasecmp(level->song->_name.c_str(), c.song) == 0);
        EXPECT_EQ(level->difficult._name, c.name) << c.song;
        EXPECT_EQ(level->difficult._id, c.id) << c.song;
        EXPECT_FLOAT_EQ(level->difficult._speedMultiplier, c.multiplier) << c.song;
        // The real audio file, with its decoded length.
        EXPECT_TRUE(fs::is_regular_file(level->song->_clip->FilePath()));
        EXPECT_GT(level->song->_clip->Length(), 60.0f);
    }
}

TEST(QuickPlayChoice, WithoutASongNameItIsTheTutorialSong) {
    ASSERT_NE(Content(), "") << "run through ctest";
    std::string error;
    const auto level = app::ChooseQuickPlayLevel(Content(), app::AppOptions{}, error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->song->_name, "First Sprout");
}

TEST(QuickPlayChoice, AnUnknownNameGetsOneLineListingWhatThereIs) {
    ASSERT_NE(Content(), "") << "run through ctest";
    std::string error;
    EXPECT_FALSE(app::ChooseQuickPlayLevel(Content(), Options("Sunny Sprout"), error));
    EXPECT_EQ(error.find('\n'), std::string::npos);
    for (const char* song : {"\"First Sprout\"", "\"Rain Garden\"", "\"Thunder Bloom\""}) {
        EXPECT_NE(error.find(song), std::string::npos) << error;
    }
    app::AppOptions o = Options("First Sprout");
    o.difficulty = "Insane";
    EXPECT_FALSE(app::ChooseQuickPlayLevel(Content(), o, error));
    EXPECT_NE(error.find("Easy, Normal, Hard"), std::string::npos) << error;
    EXPECT_FALSE(app::ChooseQuickPlayLevel("/nonexistent", Options("First Sprout"), error));
    EXPECT_NE(error.find("no playable songs"), std::string::npos) << error;
}

// A song whose audio file is not audio is reported and skipped; the rest still play.
TEST(QuickPlayChoice, ASongWhoseAudioCannotBeDecodedIsSkipped) {
    ASSERT_NE(Content(), "") << "run through ctest";
    const fs::path dir =
        fs::temp_directory_path() / ("sprout-quickplay-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "broken.ogg") << "not an ogg file";
    const std::string onsets = Content() + "/first_sprout.onsets.json";
    std::ofstream(dir / "catalogue.json")
        << R"({"songs": [
        {"name": "Broken", "audio": "broken.ogg", "onsets": ")"
        << onsets << R"(", "price": 0},
        {"name": "Good", "audio": ")"
        << Content() << R"(/first_sprout.ogg", "onsets": ")" << onsets << R"(", "price": 0}],
        "difficulties": [{"name": "Normal", "id": 1, "speedMultiplier": 1.0}]})";
    LogCapture log;
    std::string error;
    EXPECT_FALSE(app::ChooseQuickPlayLevel(dir.string(), Options("Broken"), error));
    bool reported = false;
    for (const auto& line : log.Lines()) {
        reported = reported || line.text.starts_with("Song \"Broken\" skipped: audio file");
    }
    EXPECT_TRUE(reported);
    // Asked for by name, it is said to be skipped and why, not to be missing.
    EXPECT_TRUE(error.starts_with("song \"Broken\" was skipped")) << error;
    EXPECT_NE(error.find("broken.ogg is missing or unreadable"), std::string::npos) << error;
    EXPECT_NE(error.find("songs: \"Good\""), std::string::npos) << error;
    EXPECT_TRUE(app::ChooseQuickPlayLevel(dir.string(), Options("Good"), error)) << error;
    fs::remove_all(dir);
}

TEST(QuickPlayHeadless, PlaysACatalogueSongAndSavesTheFrame) {
    ASSERT_NE(Content(), "") << "run through ctest";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path shot =
        fs::temp_directory_path() / ("sprout-quickplay-" + std::to_string(getpid()) + ".png");
    app::AppOptions o = Options("Rain Garden");
    o.headless = true;
    o.autoplay = true;
    o.contentDir = Content();
    o.windowWidth = 135;
    o.windowHeight = 240;
    o.atSeconds = 2.0f;
    o.screenshotPath = shot.string();
    EXPECT_EQ(app::RunDesktopApp(o), 0);
    EXPECT_GT(fs::file_size(shot), 1000u);
    fs::remove(shot);

    o.quickPlaySong = "No Such Song";
    EXPECT_EQ(app::RunDesktopApp(o), 2);
}

bool Near(SDL_Color c, Color want, int tolerance = 14) {
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return std::abs(c.r - byte(want.r)) < tolerance && std::abs(c.g - byte(want.g)) < tolerance &&
           std::abs(c.b - byte(want.b)) < tolerance;
}
int Brightness(SDL_Color c) {
    return c.r + c.g + c.b;
}

// One frame of a level a few seconds in, drawn off screen as --headless --screenshot draws it.
class QuickPlayFrame : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Content(), "") << "run through ctest";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        target = platform::desktop::OffscreenTarget::Open(kWidth, kHeight, error);
        ASSERT_NE(target, nullptr) << error;
        runtime.GetScreen().SetSize(kWidth, kHeight);
        renderer = std::make_unique<platform::desktop::SdlRenderer>(target->Renderer(), kFont);
        renderer->SetPresent(false);
        renderer->SetArtDirectory(Content() + "/art");
        // A quick song, so several notes are on screen at once.
        auto level = app::ChooseQuickPlayLevel(Content(), Options("Bumblebee Run"), error);
        ASSERT_TRUE(level) << error;
        // The bot plays, so the level is still on after a few seconds.
        session = std::make_unique<app::QuickPlaySession>(runtime, level->song, level->difficult,
                                                          Autoplay(), haptics);
        renderer->SetSkyMaterial(session->Sky());
        renderer->AddOverlay([this](platform::desktop::Painter& p, Runtime& r) {
            session->DrawOverlay(p, r, 60.0f);
        });
    }
    [[nodiscard]] virtual bool Autoplay() const { return true; }
    void TearDown() override {
        session.reset();
        runtime.SetRenderer(nullptr);
    }

    // Runs the start countdown, plays without drawing, then draws one frame.
    void PlayThenDraw(float seconds) {
        while (session->Counting()) {
            session->BeforeFrame(1.0f / 60.0f);
            runtime.Tick(1.0f / 60.0f);
        }
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            session->BeforeFrame(1.0f / 60.0f);
            runtime.Tick(1.0f / 60.0f);
            session->AfterFrame();
        }
        runtime.SetRenderer(renderer.get());
        session->BeforeFrame(1.0f / 60.0f);
        runtime.Tick(1.0f / 60.0f);
    }
    [[nodiscard]] Vector2 Screen(Vector3 world) const {
        const Vector3 p = runtime.MainCamera()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    [[nodiscard]] SDL_Color At(Vector2 p) const {
        return target->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    Runtime runtime;
    std::unique_ptr<platform::desktop::OffscreenTarget> target;
    std::unique_ptr<platform::desktop::SdlRenderer> renderer;
    platform::headless::RecordingHaptics haptics;
    std::unique_ptr<app::QuickPlaySession> session;
};

// Nobody taps: the level is lost, and a key or a tap starts the next one.
class QuickPlayUnplayed : public QuickPlayFrame {
protected:
    [[nodiscard]] bool Autoplay() const override { return false; }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            session->BeforeFrame(1.0f / 60.0f);
            runtime.Tick(1.0f / 60.0f);
            session->AfterFrame();
        }
    }
};

TEST_F(QuickPlayUnplayed, ALostLevelStartsAgainOnAKeyOrATap) {
    Frames(300);
    ASSERT_TRUE(session->LevelLost());
    EXPECT_EQ(session->LevelsStarted(), 1);
    Frames(30);  // waiting alone does not restart it
    EXPECT_TRUE(session->LevelLost());

    runtime.GetInput().QueueKey(engine::Key::Space, true);
    Frames(1);
    EXPECT_FALSE(session->LevelLost());
    EXPECT_EQ(session->LevelsStarted(), 2);
    runtime.GetInput().QueueKey(engine::Key::Space, false);

    Frames(300);
    ASSERT_TRUE(session->LevelLost());
    runtime.GetInput().QueueTouch({0, {100, 100}, TouchPhase::Began, 0.0});
    Frames(1);
    EXPECT_FALSE(session->LevelLost());
    EXPECT_EQ(session->LevelsStarted(), 3);
}

// The scene fills its pools of gems and gem bursts as it is built, before the session dresses
// the templates: the pooled objects must have their looks all the same.
TEST_F(QuickPlayFrame, PooledGemsAndBurstsHaveTheirLooks) {
    const boot::GameplayScene& scene = session->Scene();
    ASSERT_TRUE(scene.gemsSpawner->_pool);
    ASSERT_FALSE(scene.gemsSpawner->_pool->Objects().empty());
    for (GameObject* gem : scene.gemsSpawner->_pool->Objects()) {
        EXPECT_NE(gem->GetComponent<SpriteRenderer>(), nullptr);
    }
    auto* vfx = scene.gemsSpawner->GetGameObject().GetComponent<gameplay::GemVFXController>();
    ASSERT_TRUE(vfx != nullptr && vfx->_hitPool);
    for (GameObject* burst : vfx->_hitPool->Objects()) {
        EXPECT_NE(burst->GetComponent<ParticleEffect>(), nullptr);
    }
}

// A resized window: the band still spans the letterboxed frame's width, whatever the window's
// new proportions.
TEST_F(QuickPlayFrame, TheBandFollowsTheFramesWidth) {
    auto bandEdges = [this] {
        for (const SpriteRenderer* sprite : runtime.Sprites()) {
            if (sprite->GetGameObject().Name() == "BandView") {
                const auto corners = sprite->WorldCorners();
                return std::pair{Screen(corners[0]).x, Screen(corners[3]).x};
            }
        }
        return std::pair{0.0f, 0.0f};
    };
    for (const int width : {270, 480, 200}) {
        runtime.GetScreen().SetSize(width, kHeight);
        session->BeforeFrame(1.0f / 60.0f);
        runtime.Tick(1.0f / 60.0f);
        const auto [left, right] = bandEdges();
        const engine::Rect frame = runtime.GetScreen().FitFrame(9.0f / 16.0f);
        EXPECT_NEAR(left, frame.x + 0.02f * frame.width, 1.5f) << width;
        EXPECT_NEAR(right, frame.x + 0.98f * frame.width, 1.5f) << width;
    }
    // And it stays on the judging box when the hit area moves.
    const Bounds before = session->HitBox();
    auto* box = session->Scene().hitArea->GetGameObject().GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    session->Scene().hitArea->ModifyCollider(
        {before.Center() + Vector3{0, 1.5f, 0}, before.max - before.min}, *box);
    runtime.Tick(1.0f / 60.0f);
    for (const SpriteRenderer* sprite : runtime.Sprites()) {
        if (sprite->GetGameObject().Name() == "BandView") {
            EXPECT_NEAR(sprite->GetTransform().Position().y, session->HitBox().Center().y, 1e-4f);
            EXPECT_NEAR(session->HitBox().Center().y, before.Center().y + 1.5f, 1e-4f);
        }
    }
}

// A steady player sees the plant grow up within the song's first loop at speed 1: the growth
// clip's end reaches the log before the song wraps, and the dancing plant takes over.
TEST_F(QuickPlayFrame, AnAutoplayedLevelGrowsThePlantWithinTheSongsFirstLoop) {
    LogCapture log;
    const auto* song =
        session->Scene().gameManagerObject->GetComponentInChildren<gameplay::PlayableSong>();
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(song->_source->Pitch(), 1.0f);
    while (song->_loopCount == 0 && !session->LevelLost() &&
           runtime.GetTime().TimeSinceStart() < 200.0f && log.Count("Grow finished!") == 0) {
        session->BeforeFrame(1.0f / 60.0f);
        runtime.Tick(1.0f / 60.0f);
        session->AfterFrame();
    }
    EXPECT_EQ(log.Count("Grow finished!"), 1);
    EXPECT_EQ(song->_loopCount, 0);
    EXPECT_FALSE(session->LevelLost());
    EXPECT_TRUE(session->Scene().plantController->_dancingController->IsActive());
}

// Once a level plays, a frame drawn with its overlay, sparks and sky allocates nothing.
TEST_F(QuickPlayFrame, DrawnFramesOfAPlayingLevelAllocateNothing) {
    haptics.played.reserve(4096);  // the recorder's own list is not the game's
    runtime.SetRenderer(renderer.get());
    auto frame = [this] {
        session->BeforeFrame(1.0f / 60.0f);
        runtime.Tick(1.0f / 60.0f);
        session->AfterFrame();
    };
    while (session->Counting()) {
        frame();
    }
    for (int i = 0; i < 240; ++i) {
        frame();
    }
    bench::AllocationScope scope;
    for (int i = 0; i < 180; ++i) {
        frame();
    }
    EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(QuickPlayFrame, NotesBandAndTextLandWhereTheCameraAndTheRectTreePutThem) {
    // A canvas like the game screens' will be: text in a rect at the bottom left, and a
    // half-filled image under a half-transparent group at the bottom right.
    GameObject& canvas = runtime.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& label = runtime.CreateObject("Label", &canvas.GetTransform());
    auto& text = label.AddComponent<Text>();
    text.SetText("HIT");
    text.fontSize = 20;
    text.color = {1, 0, 0, 1};
    text.alignment = TextAnchor::MiddleLeft;
    RectTransform& textRect = text.GetRectTransform();
    textRect.SetAnchors({0.05f, 0.02f}, {0.6f, 0.09f});
    textRect.SetSizeDelta({0, 0});
    GameObject& panel = runtime.CreateObject("Panel", &canvas.GetTransform());
    panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    GameObject& bar = runtime.CreateObject("Bar", &panel.GetTransform());
    auto& image = bar.AddComponent<Image>();
    image.color = {0, 1, 0, 1};
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Horizontal;
    image.SetFillAmount(0.5f);
    RectTransform& barRect = image.GetRectTransform();
    barRect.SetAnchors({0.65f, 0.02f}, {0.95f, 0.09f});
    barRect.SetSizeDelta({0, 0});

    PlayThenDraw(3.0f);

    // Every note on screen, clear of the score at the top and of the sparks over the band,
    // shows its kind's colour at the point the camera projects its centre to: its art is drawn
    // there, on top of its glow.
    const Bounds band = session->HitBox();
    std::map<GameObject*, const SpriteRenderer*> notes;
    for (const SpriteRenderer* sprite : runtime.Sprites()) {
        GameObject& o = sprite->GetGameObject();
        if (o.GetComponent<gameplay::SongNote>() != nullptr && o.ActiveInHierarchy() &&
            (notes[&o] == nullptr || notes[&o]->sortingOrder < sprite->sortingOrder)) {
            notes[&o] = sprite;
        }
    }
    int checked = 0;
    for (const auto& [note, top] : notes) {
        const Vector3 position = note->GetTransform().Position();
        const Vector2 at = Screen(position);
        if (position.y < band.max.y + 2.0f || at.y < 0 || at.y > kHeight * 0.8f || at.x < 0 ||
            at.x >= kWidth) {
            continue;
        }
        EXPECT_FALSE(top->spriteName.empty()) << note->Name();
        const int kind = note->GetComponent<gameplay::SongNote>()->_id;
        EXPECT_TRUE(Near(At(at), app::NoteColor(kind)))
            << note->Name() << " at " << at.x << "," << at.y;
        ++checked;
    }
    EXPECT_GE(checked, 2);

    // The band's rim lies on the hit area's judging box as the camera projects it, between
    // two rails where no note covers it.
    const std::optional<Vector2> rail0 = session->Scene().keyboardTaps->RailPoint(0);
    const std::optional<Vector2> rail1 = session->Scene().keyboardTaps->RailPoint(1);
    ASSERT_TRUE(rail0 && rail1);
    const float x = (rail0->x + rail1->x) * 0.5f;
    const float top = Screen({0, band.max.y, band.Center().z}).y;
    const float bottom = Screen({0, band.min.y, band.Center().z}).y;
    ASSERT_GT(top - bottom, 8.0f);
    EXPECT_GT(Brightness(At({x, top - 1.5f})), Brightness(At({x, top + 3.0f})) + 60);
    EXPECT_GT(Brightness(At({x, bottom + 1.5f})), Brightness(At({x, bottom - 3.0f})) + 60);
    // Inside, the band's veil: lighter than the sky just above it.
    EXPECT_GT(Brightness(At({x, (top + bottom) * 0.5f + (top - bottom) * 0.25f})),
              Brightness(At({x, top + 3.0f})) + 15);

    // The text's ink lies in the rect its anchors give, starting at the rect's left edge.
    const Rect r = textRect.ScreenRect();
    int inside = 0;
    int outside = 0;
    int leftmost = kWidth;
    for (int py = 0; py < static_cast<int>(r.yMax()) + 20; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const SDL_Color c = target->PixelAt(px, py);
            if (c.r > 200 && c.g < 90 && c.b < 90) {
                const bool in = px >= r.x && px <= r.xMax() && py >= r.y && py <= r.yMax();
                (in ? inside : outside)++;
                leftmost = std::min(leftmost, px);
            }
        }
    }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(leftmost, r.x, 3.0f);

    // The image fills the left half of its rect, at half strength through its group.
    const Rect b = barRect.ScreenRect();
    const SDL_Color unfilled = At({b.x + b.width * 0.75f, b.y + b.height * 0.5f});
    const SDL_Color filled = At({b.x + b.width * 0.25f, b.y + b.height * 0.5f});
    EXPECT_NEAR(filled.g, (unfilled.g + 255) / 2, 12);
    EXPECT_NEAR(filled.r, unfilled.r / 2, 12);
}

}  // namespace
