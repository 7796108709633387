// The one desktop host: a long frame while a song plays, a driver hooked into its frame loop,
// and a run asked for a window where there is no display.
#include "app/DesktopHost.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/DesktopApp.h"
#include "app/FrameClock.h"
#include "app/GameSession.h"
#include "app/script/ScriptHook.h"
#include "app/script/ScriptParser.h"
#include "boot/GameplaySceneBuilder.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudioOutput.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/OnsetInfo.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"

namespace {

namespace fs = std::filesystem;

std::string Content() {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    return build != nullptr ? std::string(build) + "/content" : "";
}

app::AppOptions Headless(const char* song) {
    app::AppOptions o;
    o.quickPlaySong = song;
    o.headless = true;
    o.autoplay = true;
    o.contentDir = Content();
    o.windowWidth = 135;
    o.windowHeight = 240;
    o.renderer = platform::desktop::RendererChoice::Software;  // the same pixels on any machine
    return o;
}

// A sound device: its voices move with the real time that passes, whatever the frames say. One
// that keeps no clock the host can read stands for every device before frames followed it.
class DeviceOutput final : public engine::AudioOutput {
public:
    explicit DeviceOutput(bool tellsItsClock) : _tellsItsClock(tellsItsClock) {}
    double now = 0.0;

    VoiceId CreateVoice() override {
        const VoiceId id = _voices.CreateVoice();
        _ids.push_back(id);
        return id;
    }
    void DestroyVoice(VoiceId v) override { _voices.DestroyVoice(v); }
    void Play(VoiceId v, std::shared_ptr<engine::AudioClip> c, double from) override {
        _voices.Play(v, std::move(c), from);
    }
    void Stop(VoiceId v) override { _voices.Stop(v); }
    void Pause(VoiceId v) override { _voices.Pause(v); }
    void Resume(VoiceId v) override { _voices.Resume(v); }
    void Seek(VoiceId v, double s) override { _voices.Seek(v, s); }
    void SetPitch(VoiceId v, float p) override { _voices.SetPitch(v, p); }
    void SetLoop(VoiceId v, bool l) override { _voices.SetLoop(v, l); }
    void SetVolume(VoiceId v, float l) override { _voices.SetVolume(v, l); }
    [[nodiscard]] double Position(VoiceId v) const override { return _voices.Position(v); }
    [[nodiscard]] bool IsPlaying(VoiceId v) const override { return _voices.IsPlaying(v); }
    void BeginFrame(float /*dtSeconds*/) override {
        _voices.BeginFrame(static_cast<float>(now - _last));
        _last = now;
    }
    [[nodiscard]] std::optional<double> PlayingClockSeconds() const override {
        if (!_tellsItsClock) {
            return std::nullopt;
        }
        for (const VoiceId id : _ids) {
            if (_voices.IsPlaying(id)) {
                return now;
            }
        }
        return std::nullopt;
    }

private:
    bool _tellsItsClock;
    engine::HeadlessAudioOutput _voices;
    std::vector<VoiceId> _ids;
    double _last = 0.0;
};

// Plays a level at 60 frames a second with one frame of half a second at stallAt, and measures
// how far each note in flight is from where the music says it should be: the difference between
// when it will reach the perfect-hit line and when its onset sounds, over the two seconds after
// the stall. The largest, in milliseconds.
class StallProbe final : public app::FrameHook {
public:
    static constexpr double kStallAt = 5.0;
    static constexpr double kStallSeconds = 0.5;

    StallProbe(app::DesktopHost& host, DeviceOutput& device) : _device(device) {
        auto& session = dynamic_cast<app::GameSession&>(host.GetSession());
        _scene = &session.Parts()->world;
    }
    // Once the level is set up (in the first frame, before its count ends).
    void BeforeFrame(app::DesktopHost& /*host*/, double /*gameSeconds*/) override {
        gameplay::GameplayControllers* controllers = _scene->gameManager->GetGameplayControllers();
        gameplay::NotesSpawner* found = _scene->notesController->GetNotesSpawner();
        if (_attached || controllers == nullptr || found == nullptr) {
            return;
        }
        _attached = true;
        // The notes the stall carries past the band untapped must not end the level.
        controllers->_hpController._hp._currentHP.Set(1'000'000);
        gameplay::NotesSpawner& spawner = *found;
        _onSpawned = spawner.OnNoteSpawned.Connect(
            [this](gameplay::SongNote& note) { _lastSpawned = &note; });
        _onDetected = _scene->notesController->_notesDetector->OnNoteDetected.Connect(
            [this](const gameplay::OnsetInfo& info) {
                if (_lastSpawned != nullptr) {
                    _onsets[std::exchange(_lastSpawned, nullptr)] = info._timeStamp;
                }
            });
    }
    // The wall clock: frames of 1/60 s, one of them long.
    double Wall() {
        _device.now += std::exchange(_nextStep, 1.0 / 60.0);
        return _device.now;
    }
    void AfterFrame(app::DesktopHost& /*host*/, double gameSeconds) override {
        if (!_stalled && gameSeconds >= kStallAt) {
            _stalled = true;
            _nextStep = kStallSeconds;
            _stallEndsAt = _device.now + kStallSeconds;
            return;
        }
        if (!_stalled || _device.now > _stallEndsAt + 2.0) {
            return;
        }
        const gameplay::GameplayControllers* controllers =
            _scene->gameManager->GetGameplayControllers();
        const gameplay::PlayableSong* song =
            controllers != nullptr ? controllers->_playableSong : nullptr;
        const engine::AudioSource* source = song != nullptr ? song->_source : nullptr;
        if (source == nullptr || !source->IsPlaying()) {
            return;
        }
        const double pitch = source->Pitch();
        const double perfectY = _scene->hitArea->GetPerfectHitPos().y;
        for (const auto& [note, onset] : _onsets) {
            if (!note->GetGameObject().ActiveInHierarchy() || note->_rb == nullptr ||
                onset < source->Time()) {
                continue;  // taken off, or sounded already (the clip may have looped)
            }
            const double speed = std::fabs(note->_rb->velocity.y);
            const double arrives = (note->GetTransform().Position().y - perfectY) / speed;
            const double sounds = (onset - source->Time()) / pitch;
            worstMs = std::max(worstMs, std::fabs(arrives - sounds) * 1000.0);
            ++measured;
        }
    }
    [[nodiscard]] bool WantsQuit() const override { return _device.now > _stallEndsAt + 2.0; }

    double worstMs = 0.0;
    int measured = 0;

private:
    DeviceOutput& _device;
    const boot::GameplayScene* _scene = nullptr;
    std::map<gameplay::SongNote*, float> _onsets;
    gameplay::SongNote* _lastSpawned = nullptr;
    engine::ScopedConnection _onSpawned, _onDetected;
    double _nextStep = 1.0 / 60.0;
    bool _stalled = false;
    double _stallEndsAt = 1e9;
    bool _attached = false;
};

double ArrivalErrorAfterAStall(bool deviceTellsItsClock, int& measured) {
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DeviceOutput device(deviceTellsItsClock);
    StallProbe* probe = nullptr;
    app::HostDevices devices;
    devices.wallClock = [&] { return probe != nullptr ? probe->Wall() : device.now; };
    devices.audio = &device;
    std::string error;
    int exitCode = -1;
    double worst = -1.0;
    if (auto host = app::DesktopHost::Open(Headless("Bumblebee Run"), error, exitCode, devices)) {
        StallProbe hook(*host, device);
        probe = &hook;
        EXPECT_EQ(host->Run(&hook), 0);
        measured = hook.measured;
        worst = hook.worstMs;
    } else {
        ADD_FAILURE() << error;
    }
    engine::Log::SetSink(previous);
    return worst;
}

TEST(DesktopHost, AHalfSecondStallMidLevelLeavesTheNotesWithTheMusic) {
    ASSERT_NE(Content(), "") << "run through ctest";
    int measured = 0;
    // Timed by the wall clock and cut at a tenth of a second, the notes fell behind the song by
    // what the cut took off.
    const double unfollowed = ArrivalErrorAfterAStall(false, measured);
    EXPECT_GT(measured, 10);
    EXPECT_GT(unfollowed, 350.0);
    // Timed by the device, they move by what the music moved.
    const double followed = ArrivalErrorAfterAStall(true, measured);
    EXPECT_GT(measured, 10);
    EXPECT_LT(followed, 2.0);
    std::printf("arrival error after a 0.5 s stall: %.3f ms unfollowed, %.3f ms followed\n",
                unfollowed, followed);
}

TEST(FrameClock, FollowsTheSoundDeviceWhileASongPlaysAndCutsLongFramesOtherwise) {
    const std::optional<double> none;
    const struct {
        const char* what;
        double wallStep;
        std::optional<double> songBefore, songNow;
        float dt;
    } cases[] = {
        {"a frame", 1.0 / 60.0, none, none, 1.0f / 60.0f},
        {"a stall in a menu is cut", 0.5, none, none, 0.1f},
        {"a wall clock running back", -0.2, none, none, 0.0f},
        {"a stall while a song plays", 0.5, 10.0, 10.5, 0.5f},
        {"the device's own pace", 1.0 / 60.0, 10.0, 10.017, 0.017f},
        {"the song starts", 0.5, none, 0.0, 0.1f},
        {"the song stops", 0.5, 10.0, none, 0.1f},
        {"a device clock standing still", 0.5, 10.0, 10.0, 0.1f},
        {"a device clock running back", 1.0 / 60.0, 10.0, 9.0, 1.0f / 60.0f},
        {"a device clock beyond belief", 1.0 / 60.0, 10.0, 16.0, 1.0f / 60.0f},
    };
    for (const auto& c : cases) {
        app::FrameClock clock;
        clock.Restart(100.0, c.songBefore);
        EXPECT_FLOAT_EQ(clock.Next(100.0 + c.wallStep, c.songNow), c.dt) << c.what;
    }
    // Untouched, the first frame is timed from itself.
    app::FrameClock fresh;
    EXPECT_EQ(fresh.Next(42.0, 3.0), 0.0f);
}

// Records what the application is told, as a screen would.
class Notified final : public engine::Component {
public:
    using Component::Component;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationQuit() override { ++quits; }
    std::vector<bool> pauses;
    int quits = 0;
};

// What a UI script does through the hook: a key and a touch into the next frame, dated at the
// game time they were queued, a pause, a screenshot of the frame just drawn, then quitting.
class Driver final : public app::FrameHook {
public:
    explicit Driver(fs::path shot) : _shot(std::move(shot)) {}
    void BeforeFrame(app::DesktopHost& host, double gameSeconds) override {
        if (++_frames == 3) {
            queuedAt = gameSeconds;
            host.QueueKey(engine::Key::Escape, true);
            host.QueueTouch({20.0f, 30.0f}, engine::TouchPhase::Began, 7);
            host.SendPause(true);
        }
    }
    void AfterFrame(app::DesktopHost& host, double /*gameSeconds*/) override {
        const engine::Input& input = host.GetRuntime().GetInput();
        if (_frames == 3) {
            sawKey = input.GetKeyDown(engine::Key::Escape) && input.KeyEvents().size() == 1 &&
                     input.KeyEvents()[0].timeSeconds == queuedAt;
            sawTouch = input.TouchCount() == 1 && input.GetTouch(0).fingerId == 7 &&
                       input.GetTouch(0).timeSeconds == queuedAt;
        }
        if (_frames == 5) {
            std::string error;
            saved = host.SaveScreenshot(_shot.string(), error);
            EXPECT_TRUE(saved) << error;
            host.Quit();
        }
    }
    double queuedAt = -1.0;
    bool sawKey = false;
    bool sawTouch = false;
    bool saved = false;

private:
    fs::path _shot;
    int _frames = 0;
};

TEST(DesktopHost, AHookDrivesAHeadlessRunUntilItQuits) {
    ASSERT_NE(Content(), "") << "run through ctest";
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path shot =
        fs::temp_directory_path() / ("sprout-host-" + std::to_string(getpid()) + ".png");
    std::string error;
    int exitCode = -1;
    app::AppOptions options = Headless("Rain Garden");
    options.atSeconds = 0.05f;  // a hook's run is as long as the hook wants, not --at
    auto host = app::DesktopHost::Open(options, error, exitCode);
    ASSERT_NE(host, nullptr) << error;
    EXPECT_EQ(exitCode, 0);
    auto& notified = host->GetRuntime().CreateObject("app").AddComponent<Notified>();
    Driver driver(shot);
    EXPECT_EQ(host->Run(&driver), 0);
    EXPECT_EQ(host->FramesRun(), 5);
    EXPECT_GT(driver.queuedAt, 0.0);
    EXPECT_TRUE(driver.sawKey);
    EXPECT_TRUE(driver.sawTouch);
    ASSERT_TRUE(driver.saved);
    EXPECT_GT(fs::file_size(shot), 500u);
    EXPECT_EQ(notified.pauses, std::vector<bool>{true});
    EXPECT_EQ(notified.quits, 1);
    fs::remove(shot);
    engine::Log::SetSink(previous);
}

// A UI script as the host's hook: frames of 1/60 s until its last step, a rail tap finding the
// level's rail, and the notifications sent once each through the host (quit as the run ends).
TEST(DesktopHost, AScriptRunsAsAHookUntilItsLastStep) {
    ASSERT_NE(Content(), "") << "run through ctest";
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path shot =
        fs::temp_directory_path() / ("sprout-host-script-" + std::to_string(getpid()) + ".png");
    app::script::ScriptError scriptError;
    auto script = app::script::ParseScript(
        "autoplay off\ntap-rail 1\npause\nresume\nwait 0.5\n"
        "screenshot " +
            shot.string() + "\nquit",
        scriptError);
    ASSERT_TRUE(script) << scriptError.Message();
    std::string error;
    int exitCode = -1;
    app::AppOptions options = Headless("Rain Garden");
    options.atSeconds = 0.05f;
    auto host = app::DesktopHost::Open(options, error, exitCode);
    ASSERT_NE(host, nullptr) << error;
    auto& notified = host->GetRuntime().CreateObject("app").AddComponent<Notified>();
    app::script::ScriptHook hook(*host, std::move(*script));
    EXPECT_EQ(host->Run(&hook), 0);
    EXPECT_TRUE(hook.Finished());
    EXPECT_EQ(hook.ExitCode(), 0);
    // One frame before the first step, two for the tap, thirty for the wait.
    EXPECT_EQ(host->FramesRun(), 1 + 2 + 30);
    EXPECT_GT(fs::file_size(shot), 500u);
    EXPECT_EQ(notified.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(notified.quits, 1);
    fs::remove(shot);
    engine::Log::SetSink(previous);
}

// Counts the heap allocations of the host's frames once a level has settled: after the three
// seconds of the start countdown and four of play.
class AllocationWatch final : public app::FrameHook {
public:
    void AfterFrame(app::DesktopHost& host, double /*gameSeconds*/) override {
        if (host.FramesRun() == 420) {
            _start = bench::AllocationCounter::Total();
        } else if (host.FramesRun() == 600) {
            allocations = bench::AllocationCounter::Total() - _start;
            host.Quit();
        }
    }
    std::uint64_t allocations = ~std::uint64_t{0};

private:
    std::uint64_t _start = 0;
};

TEST(DesktopHost, ItsFramesOfAPlayingLevelAllocateNothing) {
    ASSERT_NE(Content(), "") << "run through ctest";
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    int exitCode = -1;
    auto host = app::DesktopHost::Open(Headless("Bumblebee Run"), error, exitCode);
    ASSERT_NE(host, nullptr) << error;
    AllocationWatch watch;
    EXPECT_EQ(host->Run(&watch), 0);
    EXPECT_EQ(watch.allocations, 0u);
    engine::Log::SetSink(previous);
}

// Pixels of a PNG as ARGB; empty when it cannot be read.
std::vector<Uint32> ReadPng(const std::string& path, int& width) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return {};
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    std::vector<Uint32> out;
    if (argb != nullptr) {
        width = argb->w;
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
            out.insert(out.end(), row, row + argb->w);
        }
        SDL_FreeSurface(argb);
    }
    return out;
}

// Takes the frames listed, each as a PNG in `dir`, playing `gesture` before each frame.
class FrameShots final : public app::FrameHook {
public:
    FrameShots(fs::path dir, std::vector<std::int64_t> frames,
               std::function<void(app::DesktopHost&, std::int64_t)> gesture)
        : _dir(std::move(dir)), _frames(std::move(frames)), _gesture(std::move(gesture)) {}
    void BeforeFrame(app::DesktopHost& host, double /*gameSeconds*/) override {
        if (_gesture) {
            _gesture(host, host.FramesRun());
        }
    }
    void AfterFrame(app::DesktopHost& host, double /*gameSeconds*/) override {
        const std::int64_t frame = host.FramesRun();
        if (std::find(_frames.begin(), _frames.end(), frame) != _frames.end()) {
            std::string error;
            EXPECT_TRUE(host.SaveScreenshot(Shot(frame).string(), error)) << error;
        }
        if (frame >= _frames.back()) {
            host.Quit();
        }
    }
    [[nodiscard]] fs::path Shot(std::int64_t frame) const {
        return _dir / (std::to_string(frame) + ".png");
    }

private:
    fs::path _dir;
    std::vector<std::int64_t> _frames;
    std::function<void(app::DesktopHost&, std::int64_t)> _gesture;
};

// A frame drawn only where it differs from the last is the frame drawn whole, to the pixel: a
// playing level (notes, the growing plant, hits and shakes, the blending sky), the menu's list
// dragged (its pixels moved along) and gliding, the win screen paying its gems, the results and the
// settings dragged. And it draws a good deal less. Each case is played twice, drawn only where
// frames changed and drawn whole, on `renderer`.
void ExpectFramesDrawnWhereTheyChangedLikeWhole(platform::desktop::RendererChoice renderer) {
    ASSERT_NE(Content(), "") << "run through ctest";
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    const fs::path dir = fs::temp_directory_path() / ("sprout-redraw-" + std::to_string(getpid()));
    auto drag = [](app::DesktopHost& host, std::int64_t frame) {
        const engine::Vector2 from{270.0f, 300.0f};
        if (frame == 20) {
            host.QueueTouch(from, engine::TouchPhase::Began, 7);
        } else if (frame > 20 && frame < 40) {
            host.QueueTouch(from + engine::Vector2{0.0f, 12.4f * static_cast<float>(frame - 20)},
                            engine::TouchPhase::Moved, 7);
        } else if (frame == 40) {
            host.QueueTouch(from + engine::Vector2{0.0f, 248.0f}, engine::TouchPhase::Ended, 7);
        }
    };
    struct Case {
        const char* name;
        std::function<void(app::AppOptions&)> setUp;
        std::vector<std::int64_t> frames;
        std::function<void(app::DesktopHost&, std::int64_t)> gesture;
        double most = 0.7;   // of the pixels drawn whole
        bool moves = false;  // a list dragged by whole pixels: its pixels are moved, not drawn
    };
    const std::vector<Case> cases{
        {"level", [](app::AppOptions&) {}, {90, 150, 300, 336}, {}},
        {"menu",
         [](app::AppOptions& o) {
             o.quickPlaySong.reset();
             o.autoplay = false;
             o.menu = true;
         },
         {30, 45, 80},
         drag,
         0.7,
         true},
        {"win",
         [](app::AppOptions& o) {
             o.quickPlaySong.reset();
             o.autoplay = false;
             o.showScreen = "win";
         },
         {20, 50, 110},
         {}},
        {"results",
         [](app::AppOptions& o) {
             o.quickPlaySong.reset();
             o.autoplay = false;
             o.showScreen = "results";
         },
         {20, 60},
         {},
         1.0},  // it moves over most of the screen the whole time: exact, not less
        {"settings",
         [](app::AppOptions& o) {
             o.quickPlaySong.reset();
             o.autoplay = false;
             o.settings = true;
         },
         {5, 30, 45, 80},
         drag},
    };
    const bool gpu = renderer == platform::desktop::RendererChoice::Gpu;
    if (gpu) {
        unsetenv("SDL_VIDEODRIVER");
    } else {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    // However it ends (done, skipped, an assertion): the other tests' driver, sink and no shots.
    struct Restore {
        const fs::path& dir;
        engine::LogSink* sink;
        ~Restore() {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            fs::remove_all(dir);
            engine::Log::SetSink(sink);
        }
    } restore{dir, previous};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint64_t, 2> drawn{};
        std::uint64_t moved = 0;
        bool canMove = !gpu;
        for (const bool partial : {true, false}) {
            const fs::path shots = dir / c.name / (partial ? "partial" : "whole");
            fs::create_directories(shots);
            app::AppOptions o = Headless("First Sprout");
            o.windowWidth = 540;
            o.windowHeight = 960;
            o.dataDir = (shots / "data").string();
            o.renderer = renderer;
            c.setUp(o);
            std::string error;
            int exitCode = -1;
            engine::ParticleEffect::RestartSeeds();  // both runs alike, to the confetti
            auto host = app::DesktopHost::Open(o, error, exitCode);
            if (gpu && (host == nullptr || std::string(host->PartialRedrawBy()) == "none")) {
                GTEST_SKIP() << (host == nullptr ? error : "its frames are drawn whole");
            }
            ASSERT_NE(host, nullptr) << error;
            host->SetPartialRedraw(partial);
            FrameShots hook(shots, c.frames, c.gesture);
            EXPECT_EQ(host->Run(&hook), 0);
            drawn[partial ? 0 : 1] = host->PixelsDrawn();
            // A GPU's screen kept over a swap is moved by GL (one with buffer age may hold an
            // older frame, which is not moved).
            canMove = canMove || std::string(host->PartialRedrawBy()) == "kept over a swap";
            moved += partial ? host->FramesMoved() : 0;
            EXPECT_EQ(partial ? 0u : host->FramesMoved(), 0u);
        }
        if (c.moves && canMove) {
            EXPECT_GT(moved, 0u);
        }
        EXPECT_LE(static_cast<double>(drawn[0]), c.most * static_cast<double>(drawn[1]));
        for (const std::int64_t frame : c.frames) {
            SCOPED_TRACE(frame);
            const std::string name = std::to_string(frame) + ".png";
            int width = 0;
            const std::vector<Uint32> partial =
                ReadPng((dir / c.name / "partial" / name).string(), width);
            const std::vector<Uint32> whole =
                ReadPng((dir / c.name / "whole" / name).string(), width);
            ASSERT_EQ(partial.size(), static_cast<std::size_t>(540 * 960));
            ASSERT_EQ(whole.size(), partial.size());
            std::size_t differ = 0;
            std::size_t first = 0;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                if (((partial[i] ^ whole[i]) & 0xffffffu) != 0) {
                    first = differ == 0 ? i : first;
                    ++differ;
                }
            }
            EXPECT_EQ(differ, 0u) << "first at x " << first % 540 << ", y " << first / 540;
        }
    }
}

TEST(DesktopHost, FramesDrawnWhereTheyChangedAreTheFramesDrawnWhole) {
    ExpectFramesDrawnWhereTheyChangedLikeWhole(platform::desktop::RendererChoice::Software);
}

// A GPU draws only where frames changed when its window's back buffer keeps its pixels over a
// swap or says how old they are (Xvfb with Mesa does); elsewhere, or without a display, this
// is skipped.
TEST(DesktopHost, OnTheGpuFramesDrawnWhereTheyChangedAreTheFramesDrawnWhole) {
    ExpectFramesDrawnWhereTheyChangedLikeWhole(platform::desktop::RendererChoice::Gpu);
}

// The GPU needs a display (Xvfb with Mesa will do); without one this is skipped. Its picture is
// the software renderer's: the same layout, colours off by rounding and by edge coverage only
// (the software renderer puts rectangles and small glyphs on whole pixels).
TEST(DesktopHost, OnTheGpuAPlayingLevelLooksAsInSoftwareAndAllocatesNothing) {
    ASSERT_NE(Content(), "") << "run through ctest";
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    const fs::path dir = fs::temp_directory_path() / ("sprout-gpu-" + std::to_string(getpid()));
    fs::create_directories(dir);
    app::AppOptions o = Headless("First Sprout");
    o.windowWidth = 270;
    o.windowHeight = 480;
    o.atSeconds = 4.0f;
    std::string error;
    int exitCode = -1;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    o.screenshotPath = (dir / "software.png").string();
    {
        auto host = app::DesktopHost::Open(o, error, exitCode);
        ASSERT_NE(host, nullptr) << error;
        EXPECT_EQ(host->RendererName(), "software");
        EXPECT_EQ(host->Run(), 0);
    }
    unsetenv("SDL_VIDEODRIVER");
    o.renderer = platform::desktop::RendererChoice::Gpu;
    o.screenshotPath = (dir / "gpu.png").string();
    auto host = app::DesktopHost::Open(o, error, exitCode);
    if (host == nullptr) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Log::SetSink(previous);
        fs::remove_all(dir);
        GTEST_SKIP() << error;
    }
    EXPECT_NE(host->RendererName(), "software");
    EXPECT_EQ(host->Run(), 0);
    host.reset();
    int width = 0;
    const std::vector<Uint32> software = ReadPng((dir / "software.png").string(), width);
    const std::vector<Uint32> gpu = ReadPng((dir / "gpu.png").string(), width);
    ASSERT_EQ(software.size(), static_cast<std::size_t>(270 * 480));
    ASSERT_EQ(gpu.size(), software.size());
    std::size_t off = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < gpu.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(static_cast<int>((gpu[i] >> shift) & 0xff) -
                                   static_cast<int>((software[i] >> shift) & 0xff));
            worst = std::max(worst, d);
            total += d;
        }
        off += worst > 48 ? 1 : 0;
    }
    EXPECT_LT(static_cast<double>(off), 0.025 * static_cast<double>(gpu.size()));
    EXPECT_LT(total / (3.0 * static_cast<double>(gpu.size())), 2.0);

    // Its frames of the playing level allocate nothing either.
    o.screenshotPath.reset();
    host = app::DesktopHost::Open(o, error, exitCode);
    ASSERT_NE(host, nullptr) << error;
    AllocationWatch watch;
    EXPECT_EQ(host->Run(&watch), 0);
    EXPECT_EQ(watch.allocations, 0u);
    host.reset();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Log::SetSink(previous);
    fs::remove_all(dir);
}

TEST(DesktopHost, WithoutADisplayAWindowedRunSaysSoAndExitsOne) {
    // SDL's stand-in drivers draw nowhere; a window on one would run unseen until killed.
    for (const char* driver : {"dummy", "offscreen"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        app::AppOptions o;
        o.contentDir = Content();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::RunDesktopApp(o), 1) << driver;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("sprout: no display"), std::string::npos) << said;
        EXPECT_NE(said.find("--headless"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace
