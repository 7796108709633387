/*
 * Opens the surface, sound, input and services a run needs, picks the session to show and drives
 * the frame loop. Open builds the stack in dependency order and makes the session last, since it
 * uses the rest. Run then repeats Frame, which takes events, works out the time step, lets hook
 * and session act, ticks the runtime and shows the picture. A windowed run follows real time; a
 * headless one takes fixed steps unless it is given a wall clock. Much of the code tells these
 * cases apart by which of window, hiddenGpu and target is set.
 */
#include "app/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "app/LiveSettings.h"
#include "app/PlantPoseSession.h"
#include "app/ProcessClock.h"
#include "app/QuickPlayChoice.h"
#include "app/RewardScreensSession.h"
#include "app/Session.h"
#include "app/SettingsSession.h"
#include "app/SongDropImport.h"
#include "app/TestScene.h"
#include "boot/CatalogueLoader.h"
#include "boot/ContentDirectory.h"
#include "boot/HouseAdsBuilder.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "boot/prefabs/LeaderboardScreenPrefab.h"
#include "cli/StopSignal.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "platform/DataDirectory.h"
#include "platform/HouseAdsSdk.h"
#include "platform/LocalGameServices.h"
#include "platform/PosixFileSystem.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/ScreenHaptics.h"
#include "platform/desktop/SdlAudioOutput.h"
#include "platform/desktop/SdlRenderer.h"
#include "services/MobileServicesController.h"
#include "ui/screens/HitErrorBarUI.h"

namespace app {

namespace {

using platform::desktop::Painter;
using platform::desktop::SdlAudioOutput;

// A fixed step makes game time depend on the number of frames alone, however long each takes to
// draw.
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

// Frame costs, the frame cap and the default wall clock all read this one source, so their values
// can be subtracted from one another.
double Now() {
    return SdlAudioOutput::NowSeconds();
}

// Shown when the catalogue has no songs. The clip is shared between the scene that is built around
// it and the overlay, which prints its name.
class TestSession final : public Session {
public:
    TestSession(engine::Runtime& runtime, const std::string& contentDir) {
        _clip = FindDemoClip(contentDir);
        BuildTestScene(runtime, _clip);
    }
    [[nodiscard]] bool HasOverlay() const override { return true; }
    void DrawOverlay(Painter& painter, engine::Runtime& /*runtime*/, float fps) override {
        const float h = static_cast<float>(painter.Height());
        const float w = static_cast<float>(painter.Width());
        // Text sizes follow the height of the picture: at 960 the base is 26.88 and the title
        // about 59.
        const float size = h * 0.028f;
        painter.DrawText("Sprout", {w * 0.5f, h * 0.90f}, size * 2.2f, {1, 1, 1, 1},
                         platform::desktop::TextAlign::Center);
        char line[96];
        // A long clip name is cut to fit the buffer, never written past it.
        std::snprintf(line, sizeof line, "desktop test scene - %s", _clip->Name().c_str());
        painter.DrawText(line, {w * 0.5f, h * 0.86f}, size * 0.8f, {1, 1, 1, 0.85f},
                         platform::desktop::TextAlign::Center);
        std::snprintf(line, sizeof line, "%.0f fps", static_cast<double>(fps));
        painter.DrawText(line, {w * 0.03f, h * 0.97f}, size * 0.7f, {1, 1, 1, 0.8f});
    }

private:
    std::shared_ptr<engine::AudioClip> _clip;
};

// The game, opened as the options ask: booted through its loading screen, or at once on a level
// (--quick-play) or the menu (--menu); the test scene when there is no content to play. nullptr
// and a reason when the song asked for is not there.
std::unique_ptr<Session> MakeSession(const AppOptions& options, engine::Runtime& runtime,
                                     LiveSettings& settings, std::string& error,
                                     platform::GameServices* gameServices,
                                     SongDropImport* songImport) {
    // The developer screens come first and return before the catalogue is loaded, so they work
    // with no playable song.
    platform::Haptics& haptics = settings.Haptics();
    if (options.settings) {
        return std::make_unique<SettingsSession>(runtime, settings);
    }
    const std::string contentDir = boot::ContentDirectory::Resolve(options.contentDir);
    if (options.plantPose) {
        return PlantPoseSession::Make(runtime, *options.plantPose, contentDir, haptics, error);
    }
    if (options.showScreen) {
        return RewardScreensSession::Make(runtime, *options.showScreen, contentDir, haptics, error);
    }
    boot::SongCatalogue catalogue = LoadPlayableCatalogue(contentDir, options);
    GameSession::Start start;
    start.autoplay = options.autoplay;
    if (options.quickPlaySong) {
        start.kind = GameSession::Start::Kind::Level;
        start.level = ChooseQuickPlayLevel(catalogue, contentDir, options, error);
        // The chooser has put the reason in error by now; a null session passes it on to Open.
        if (!start.level) {
            return nullptr;
        }
    } else if (options.menu) {
        // Someone who asked for the menu gets an error when there are no songs, while a plain
        // start falls through to the test scene below.
        if (catalogue.songs.empty()) {
            error = "the catalogue at " + contentDir + " has no song to show in the menu";
            return nullptr;
        }
        start.kind = GameSession::Start::Kind::Menu;
    }
    if (!options.quickPlaySong && catalogue.songs.empty()) {
        engine::Log::WarningFormat(
            "no playable songs in the catalogue at %s; showing the test "
            "scene",
            contentDir.c_str());
        return std::make_unique<TestSession>(runtime, contentDir);
    }
    // The catalogue and the start are moved from here, so neither may be read afterwards.
    auto session =
        std::make_unique<GameSession>(runtime, std::move(catalogue), std::move(start), settings,
                                      options.dataDir, contentDir, gameServices, songImport);
    return session;
}

struct FrameStats {
    std::vector<double> seconds;
    // Takes samples only up to the capacity that Run reserved, so recording never reallocates in
    // the middle of a run. Frames beyond it are left out of the figures.
    void Add(double s) {
        if (seconds.size() < seconds.capacity()) {
            seconds.push_back(s);
        }
    }
    // Since the process started: the first frame drawn, the main menu first shown (< 0: not).
    double firstFrameSeconds = -1.0;
    double menuShownSeconds = -1.0;
    double loadingGoneSeconds = -1.0;
    void Print(int width, int height, const std::string& renderer, const char* partialRedraw) {
        if (seconds.empty()) {
            return;
        }
        // Sorts in place, so the samples are no longer in frame order after this call.
        std::sort(seconds.begin(), seconds.end());
        // Picks an existing sample, rounding the index down, and turns it into milliseconds. With
        // 300 samples the median is index 149 and p99 is index 296.
        auto at = [&](double p) {
            return seconds[static_cast<std::size_t>(p * static_cast<double>(seconds.size() - 1))] *
                   1000.0;
        };
        // A moment that was never reached still holds -1 second and prints as -1000.0.
        std::printf(
            "{\"renderer\": \"%s\", \"partial_redraw\": \"%s\", \"size\": \"%dx%d\", "
            "\"frames\": %zu, \"frame_ms_median\": %.3f, "
            "\"frame_ms_p99\": %.3f, \"frame_ms_max\": %.3f, \"first_frame_ms\": %.1f, "
            "\"menu_shown_ms\": %.1f, \"loading_gone_ms\": %.1f}\n",
            renderer.c_str(), partialRedraw, width, height, seconds.size(), at(0.5), at(0.99),
            at(1.0), firstFrameSeconds * 1000.0, menuShownSeconds * 1000.0,
            loadingGoneSeconds * 1000.0);
    }
};

}  // namespace

// Everything but the session, in the order it must be made and (backwards) unmade: the device
// pieces, then the ads (they outlive the runtime), the runtime, and what draws and feeds it.
struct DesktopHost::Stack {
    explicit Stack(const AppOptions& options) : ads(platform::HouseAdsSettings::For(options.ads)) {}

    HostDevices devices;
    // Set for a windowed run only; the loop tests it to tell real windows from headless runs.
    // After a successful Open exactly one of window, target and hiddenGpu is set.
    std::unique_ptr<platform::desktop::DesktopWindow> window;
    std::unique_ptr<platform::desktop::OffscreenTarget> target;
    // A headless run's GPU renderer, on a window never shown.
    std::unique_ptr<platform::desktop::DesktopWindow> hiddenGpu;
    // Stays as it is for the off-screen target; a window or hidden GPU window puts its own name
    // here. Frame compares against this text to decide whether a window needs a surface.
    std::string rendererName = "software";
    std::unique_ptr<SdlAudioOutput> audio;
    platform::HouseAdsSdk ads;
    // The game services and the importer keep the player's files: only with a data directory.
    platform::PosixFileSystem files;
    std::unique_ptr<platform::LocalGameServices> gameServices;
    std::unique_ptr<services::MobileServicesController> servicesController;
    engine::Runtime runtime;
    std::unique_ptr<platform::desktop::SdlRenderer> renderer;
    std::unique_ptr<platform::desktop::DesktopInput> input;
    std::unique_ptr<platform::desktop::ScreenHaptics> haptics;
    // Borrowed, not owned. Null when there is no data directory.
    SongDropImport* songImport = nullptr;
    std::unique_ptr<LiveSettings> settings;
    FrameStats stats;
    // A running average for the overlay, not the rate of the last frame.
    float fps = 60.0f;
    // True while the audio device is paused because the window is minimised, so that pausing and
    // resuming each happen once.
    bool deviceStopped = false;

    // Usable only after Open has made one of the three surfaces, as the last choice is
    // dereferenced without a test.
    SDL_Renderer* Sdl() const {
        return window ? window->Renderer() : hiddenGpu ? hiddenGpu->Renderer() : target->Renderer();
    }
    // The window's size is in SDL's window units, which can differ from the screen's pixels on a
    // high-density display, so the input is given both. Needs a window and an input.
    void UpdateSizes() {
        window->UpdateScreen(runtime.GetScreen());
        int wp = 0, hp = 0;
        SDL_GetWindowSize(window->Window(), &wp, &hp);
        input->SetWindowSize(wp, hp, runtime.GetScreen().Width(), runtime.GetScreen().Height());
    }
    // A clock supplied by the caller replaces the real one, also for headless runs.
    double Wall() const { return devices.wallClock ? devices.wallClock() : Now(); }
};

DesktopHost::DesktopHost(const AppOptions& options)
    : _options(options), _stack(std::make_unique<Stack>(options)) {}

DesktopHost::~DesktopHost() {
    // The session's objects go with the runtime, which goes before the audio output it plays on.
    _session.reset();
}

engine::Runtime& DesktopHost::GetRuntime() {
    return _stack->runtime;
}

// Valid once Open has returned a host; the settings are made late in it.
LiveSettings& DesktopHost::Settings() {
    return *_stack->settings;
}

// The exit code starts at 1, for a surface that cannot be had, becomes 2 when the session cannot
// be made and 0 on success. On failure the result is null, error holds the reason, and whatever
// was already built is released with the local host.
std::unique_ptr<DesktopHost> DesktopHost::Open(const AppOptions& options, std::string& error,
                                               int& exitCode, HostDevices devices,
                                               const data::Settings& settings) {
    exitCode = 1;
    if (!options.headless) {
        std::string why;
        if (!platform::desktop::DesktopWindow::DisplayAvailable(why)) {
            error = "no display to open a window on (" + why + "); use --headless";
            return nullptr;
        }
    }
    std::unique_ptr<DesktopHost> host(new DesktopHost(options));
    Stack& s = *host->_stack;
    s.devices = std::move(devices);
    using platform::desktop::RendererChoice;
    // Headless, Auto tries the GPU too and falls back to software with a warning, Gpu makes the
    // same failure an error, and Software does not try at all.
    if (options.headless) {
        if (options.renderer != RendererChoice::Software) {
            std::string why;
            if (platform::desktop::DesktopWindow::DisplayAvailable(why)) {
                platform::desktop::DesktopWindow::Options gpuOptions;
                gpuOptions.width = options.windowWidth;
                gpuOptions.height = options.windowHeight;
                // There is no display to wait for, so frames run as fast as they can be drawn.
                gpuOptions.vsync = false;
                gpuOptions.hidden = true;
                // Asks for the GPU outright rather than Auto, so a failure comes back as null and
                // the off-screen target takes over.
                gpuOptions.renderer = RendererChoice::Gpu;
                s.hiddenGpu = platform::desktop::DesktopWindow::Open(gpuOptions, why);
            } else {
                why = "no display: " + why;
            }
            if (s.hiddenGpu == nullptr && options.renderer == RendererChoice::Gpu) {
                error = "--renderer gpu: " + why;
                return nullptr;
            }
            if (s.hiddenGpu == nullptr) {
                engine::Log::WarningFormat("sprout: %s; drawing with the software renderer",
                                           why.c_str());
            } else {
                s.rendererName = s.hiddenGpu->RendererName();
            }
        }
        if (s.hiddenGpu == nullptr) {
            s.target = platform::desktop::OffscreenTarget::Open(options.windowWidth,
                                                                options.windowHeight, error);
            if (s.target == nullptr) {
                return nullptr;
            }
        }
        // No window will report a size, so the screen gets the one asked for.
        s.runtime.GetScreen().SetSize(options.windowWidth, options.windowHeight);
    } else {
        platform::desktop::DesktopWindow::Options windowOptions;
        windowOptions.width = options.windowWidth;
        windowOptions.height = options.windowHeight;
        windowOptions.vsync = options.vsync;
        windowOptions.renderer = options.renderer;
        s.window = platform::desktop::DesktopWindow::Open(windowOptions, error);
        if (s.window == nullptr) {
            error += "; try --headless --screenshot /tmp/sprout-shot.png";
            return nullptr;
        }
        if (!s.window->FallbackReason().empty()) {
            engine::Log::WarningFormat("sprout: %s; drawing with the software renderer",
                                       s.window->FallbackReason().c_str());
        }
        s.rendererName = s.window->RendererName();
        // A device is opened only when the caller brought none. Failing to open it is not fatal:
        // the game plays on without sound.
        if (s.devices.audio == nullptr) {
            SdlAudioOutput::Options audioOptions;
            // Options and settings count in milliseconds, the output in seconds: 120 becomes 0.12.
            audioOptions.offsetSeconds = settings.audioOffsetMs / 1000.0;
            std::string audioError;
            s.audio = SdlAudioOutput::Open(audioOptions, audioError);
            if (s.audio == nullptr) {
                engine::Log::WarningFormat("sprout: %s; playing silently", audioError.c_str());
            }
        }
    }
    // With no device of either kind the runtime keeps the output it already has, which Frame still
    // asks for its playing clock.
    if (s.devices.audio != nullptr) {
        s.runtime.GetAudio().SetOutput(s.devices.audio);
    } else if (s.audio != nullptr) {
        s.runtime.GetAudio().SetOutput(s.audio.get());
    }

    s.renderer = std::make_unique<platform::desktop::SdlRenderer>(
        s.Sdl(), platform::desktop::FontFiles{SPROUT_FONT_PATH, SPROUT_DISPLAY_FONT_PATH});
    // The loop shows each frame itself, after the hook has seen it.
    s.renderer->SetPresent(false);
    s.renderer->SetArtDirectory(boot::ContentDirectory::Resolve(options.contentDir) + "/art");
    s.runtime.SetRenderer(s.renderer.get());
    s.input = std::make_unique<platform::desktop::DesktopInput>(s.runtime);
    // Has to wait until the input exists, since the sizes go to both the screen and the input.
    if (s.window != nullptr) {
        s.UpdateSizes();
    }
    (void)boot::BuildHouseAds(s.runtime, s.ads, boot::AdMediationSettings::HouseAdsPlaceholders(),
                              options.dev);
    if (const auto dataDir = platform::DataDirectory::Resolve(options.dataDir)) {
        const char* login = std::getenv("USER");
        // USER may be unset, and a std::string must not be built from a null pointer, so the login
        // becomes empty then.
        s.gameServices = std::make_unique<platform::LocalGameServices>(
            *dataDir, s.files, login != nullptr ? login : "");
        s.servicesController =
            std::make_unique<services::MobileServicesController>(*s.gameServices);
        (void)boot::prefabs::BuildLeaderboardScreen(s.runtime, *s.gameServices);
        s.songImport =
            &BuildSongDropImport(s.runtime, *dataDir + "/" + boot::CatalogueLoader::kLibraryFolder);
    }
    s.haptics = std::make_unique<platform::desktop::ScreenHaptics>(s.renderer->Effects());
    // The audio pointer is null when the sound is off, headless or supplied by the caller; only a
    // device opened here is passed on.
    s.settings = std::make_unique<LiveSettings>(
        settings, LiveSettings::Devices{s.runtime.GetAudio(), s.audio.get(), &s.renderer->Effects(),
                                        *s.haptics});

    host->_session =
        MakeSession(options, s.runtime, *s.settings, error, s.gameServices.get(), s.songImport);
    if (host->_session == nullptr) {
        exitCode = 2;
        return nullptr;
    }
    s.renderer->SetSkyMaterial(host->_session->Sky());
    // The overlay keeps this raw pointer. The host lives on the heap, so its address stays the
    // same when the unique_ptr is handed to the caller.
    DesktopHost* self = host.get();
    if (host->_session->HasOverlay()) {
        s.renderer->AddOverlay([self](Painter& p, engine::Runtime& r) {
            self->_session->DrawOverlay(p, r, self->_stack->fps);
        });
    }
    exitCode = 0;
    return host;
}

// Gives the frame clock new starting points for both wall time and the playing clock, so that time
// spent starting up or minimised does not come back as one huge step.
void DesktopHost::RestartClock() {
    const double wall = _stack->Wall();
    _clock.Restart(wall, _stack->runtime.GetAudio().Output().PlayingClockSeconds());
}

bool DesktopHost::PumpEvents() {
    Stack& s = *_stack;
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Handle stands on the left of the && so that it still runs for the events queued after a
        // quit; the other way round they would be skipped.
        running = s.input->Handle(event) && running;
    }
    // Dropped files are taken once the queue is empty, even when one of the events was a quit.
    for (const std::string& path : s.input->TakeDroppedFiles()) {
        DropFile(path);
    }
    // Several resize events in one pass lead to a single update with the final size.
    if (running && s.input->ResizePending()) {
        s.UpdateSizes();
    }
    return running;
}

// Runs one pass of the loop and returns false only when the window's input asks to quit. A
// minimised pass returns true without a tick, a hook call or a recorded time.
bool DesktopHost::Frame(FrameHook* hook) {
    Stack& s = *_stack;
    engine::AudioOutput& output = s.runtime.GetAudio().Output();
    float dt = kHeadlessFrameSeconds;
    if (s.window != nullptr) {
        if (!PumpEvents()) {
            return false;
        }
        if (s.input->IsMinimised()) {
            // Nothing to draw; the game waits as a phone app in the background would, its
            // sound stopped too, so the song and the notes stay together.
            if (s.audio != nullptr && !s.deviceStopped) {
                s.audio->SetDevicePaused(true);
                s.deviceStopped = true;
            }
            // Sleeping keeps the waiting loop to about 20 passes a second. The clock is restarted
            // on each, so the first frame after the wait starts from a fresh base.
            SDL_Delay(50);
            RestartClock();
            return true;
        }
        if (s.deviceStopped) {
            // The device is there without a test: deviceStopped is set only where audio is not
            // null.
            s.audio->SetDevicePaused(false);
            s.deviceStopped = false;
            RestartClock();
        }
    }
    // A headless run without a supplied clock skips this and keeps the fixed step.
    if (s.window != nullptr || s.devices.wallClock) {
        const double wall = s.Wall();
        dt = _clock.Next(wall, output.PlayingClockSeconds());
    }
    const double frameStart = Now();
    // Moves a twentieth of the way to the current rate: at 60, one frame of 1/30 s gives 60 + (30
    // - 60) * 0.05 = 58.5. The lower bound on dt avoids a division by zero.
    s.fps += (1.0f / std::max(dt, 1e-4f) - s.fps) * 0.05f;
    // The hook goes before the session and the tick, so the touches and keys it queues are already
    // waiting when this frame runs.
    if (hook != nullptr) {
        hook->BeforeFrame(*this, s.runtime.GetTime().TimeSinceStartPrecise());
    }
    _session->BeforeFrame(dt);
    // A session may change what it shows (the menu's chosen song brings the level's sky).
    s.renderer->SetSkyMaterial(_session->Sky());
    double drawn = 0.0;
    // Nothing has been drawn before the first tick, so there is no frame to show then.
    if (s.hiddenGpu != nullptr && _framesRun > 0) {
        // The last frame is shown only now, so a screenshot after the run reads it back: a
        // buffer once swapped holds nothing defined. The GPU draws what was queued then, so its
        // cost is part of a frame.
        const double shown = Now();
        SDL_RenderPresent(s.hiddenGpu->Renderer());
        drawn += Now() - shown;
        // Nobody reads a hidden window's events; they are dropped so none pile up.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The software renderer's screen, written straight where it can be; a window's surface is
    // asked for every frame (a resize makes a new one), never a GPU window's.
    if (s.target != nullptr) {
        s.renderer->SetScreenSurface(s.target->Surface());
    } else if (s.window != nullptr && s.rendererName == "software") {
        s.renderer->SetScreenSurface(SDL_GetWindowSurface(s.window->Window()));
    }
    const double start = Now();
    s.runtime.Tick(dt);
    drawn += Now() - start;
    ++_framesRun;
    if (s.window != nullptr) {
        // SDL stamps its events in the same milliseconds as SDL_GetTicks, so this pair ties an
        // event's time to game time.
        s.input->MarkFrame(s.runtime.GetTime().TimeSinceStartPrecise(), SDL_GetTicks());
    }
    _session->AfterFrame();
    // Taken after the first tick and, for a window, before that frame is presented.
    if (s.stats.firstFrameSeconds < 0.0) {
        s.stats.firstFrameSeconds = SecondsSinceProcessStart();
    }
    // Only a game session has a menu and a loading screen; for the others both moments stay unset.
    if (const auto* game = dynamic_cast<const GameSession*>(_session.get())) {
        if (s.stats.menuShownSeconds < 0.0 && game->MenuShown()) {
            s.stats.menuShownSeconds = SecondsSinceProcessStart();
        }
        if (s.stats.loadingGoneSeconds < 0.0 && game->LoadingGone()) {
            s.stats.loadingGoneSeconds = SecondsSinceProcessStart();
        }
    }
    if (hook != nullptr) {
        hook->AfterFrame(*this, s.runtime.GetTime().TimeSinceStartPrecise());
    }
    // Covers the tick and, for a hidden GPU window, the previous frame's present. Hooks, a
    // window's own present and the wait for the frame cap are left out.
    s.stats.Add(drawn);
    if (s.window != nullptr) {
        // Presented after the hook has run, while the back buffer still holds this frame for it to
        // read.
        SDL_RenderPresent(s.window->Renderer());
        if (_options.fpsCap > 0) {
            // The budget runs from frameStart: at a cap of 60, a frame that took 10 ms sleeps
            // about 6.7 ms. A late frame does not sleep, and its delay is not made up later.
            const double wait = frameStart + 1.0 / _options.fpsCap - Now();
            if (wait > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
    }
    return true;
}

// Loops until a quit, a signal, a closed window, a hook's wish to end or, for a plain headless
// run, the frame count. The result is 1 only when the screenshot cannot be written.
int DesktopHost::Run(FrameHook* hook) {
    Stack& s = *_stack;
    const bool counted = s.window == nullptr && hook == nullptr;
    // Five seconds give 300 frames. The small subtraction keeps a rounding error just above a
    // whole number from adding a frame, and zero seconds still draws one.
    const auto frames =
        std::max(1, static_cast<int>(std::ceil(_options.atSeconds / kHeadlessFrameSeconds - 1e-4)));
    // A hook's headless run keeps up to 18 minutes of frames; a window, hours.
    const std::size_t kept = counted               ? static_cast<std::size_t>(frames)
                             : s.window == nullptr ? std::size_t{1} << 16
                                                   : std::size_t{1} << 20;
    // Must come before the first frame, as samples are dropped while there is no capacity for
    // them.
    s.stats.seconds.reserve(kept);
    if (s.window != nullptr) {
        s.input->MarkFrame(0.0, SDL_GetTicks());
    }
    // Opening can take a while; restarting here keeps that time out of the first step.
    RestartClock();
    bool closed = false;
    // The conditions are tested between frames, so a frame once begun is finished. The count is
    // ignored when there is a window or a hook.
    for (int i = 0; !_quit && !(counted && i >= frames) && !cli::StopRequested(); ++i) {
        if (hook != nullptr && hook->WantsQuit()) {
            break;
        }
        if (!Frame(hook)) {
            closed = true;  // the window's input has told the game it quits
            break;
        }
    }
    // Stopped by a signal, the caller reports it; no picture of a frame never reached.
    const bool stopped = cli::StopRequested();
    int code = 0;
    std::string error;
    // Comes before the quit message, while the last frame is still the one to be read back.
    if (!stopped && s.window == nullptr && _options.screenshotPath &&
        !SaveScreenshot(*_options.screenshotPath, error)) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        code = 1;
    }
    if (_options.frameStats) {
        s.stats.Print(s.runtime.GetScreen().Width(), s.runtime.GetScreen().Height(), s.rendererName,
                      s.renderer->PartialRedrawBy());
    }
    // Sent here for the other ways out of the loop, so the game is not told twice that it quits.
    if (!closed) {
        s.runtime.SendApplicationQuit();
    }
    return code;
}

const std::string& DesktopHost::RendererName() const {
    return _stack->rendererName;
}

std::uint64_t DesktopHost::DrawCalls() const {
    return _stack->renderer->DrawCalls();
}

const char* DesktopHost::PartialRedrawBy() const {
    return _stack->renderer->PartialRedrawBy();
}

std::uint64_t DesktopHost::PixelsDrawn() const {
    return _stack->renderer->PixelsDrawn();
}

std::uint64_t DesktopHost::FramesMoved() const {
    return _stack->renderer->FramesMoved();
}

void DesktopHost::SetPartialRedraw(bool on) {
    _stack->renderer->SetPartialRedraw(on);
}

// In frame order during the run, but sorted once the statistics have been printed.
const std::vector<double>& DesktopHost::FrameSeconds() const {
    return _stack->stats.seconds;
}

// Reads from the surface the run draws on, whichever of the three it is. A hook may call this
// during a frame, before the picture is presented.
bool DesktopHost::SaveScreenshot(const std::string& path, std::string& error) {
    if (_stack->window != nullptr) {
        return _stack->window->SavePng(path, error);
    }
    return _stack->hiddenGpu != nullptr ? _stack->hiddenGpu->SavePng(path, error)
                                        : _stack->target->SavePng(path, error);
}

// Stamped with the runtime's current game time, so a touch queued in a hook's BeforeFrame carries
// the time from before that frame's tick.
void DesktopHost::QueueTouch(engine::Vector2 screenPoint, engine::TouchPhase phase,
                             std::int32_t fingerId) {
    engine::Runtime& r = _stack->runtime;
    r.GetInput().QueueTouch(
        engine::Touch{fingerId, screenPoint, phase, r.GetTime().TimeSinceStartPrecise()});
}

void DesktopHost::QueueKey(engine::Key key, bool down) {
    engine::Runtime& r = _stack->runtime;
    r.GetInput().QueueKey(key, down, r.GetTime().TimeSinceStartPrecise());
}

// Takes files dropped on the window and paths handed in by a caller alike. Without a data
// directory there is no importer, and the file is refused with a warning.
void DesktopHost::DropFile(const std::string& path) {
    if (_stack->songImport != nullptr) {
        _stack->songImport->Drop(path);
    } else {
        engine::Log::WarningFormat("%s not added: there is no data directory for the library",
                                   path.c_str());
    }
}

// Null when no data directory was found, so callers must test it.
services::PlatformServiceController* DesktopHost::ServicesController() {
    return _stack->servicesController.get();
}

// Null under the same condition; the pointer must not be kept beyond the host's life.
SongDropImport* DesktopHost::SongImport() {
    return _stack->songImport;
}

void DesktopHost::SendPause(bool paused) {
    _stack->runtime.SendApplicationPause(paused);
}

}  // namespace app
