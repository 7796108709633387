#include "app/DesktopApp.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/QuickPlayChoice.h"
#include "app/QuickPlaySession.h"
#include "app/Session.h"
#include "app/TestScene.h"
#include "app/script/FrameCapture.h"
#include "app/script/ScriptParser.h"
#include "app/script/ScriptRunner.h"
#include "app/script/SessionHooks.h"
#include "boot/ContentDirectory.h"
#include "boot/HouseAdsBuilder.h"
#include "cli/StopSignal.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "platform/DataDirectory.h"
#include "platform/HouseAdsSdk.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/ScreenHaptics.h"
#include "platform/desktop/SdlAudioOutput.h"
#include "platform/desktop/SdlRenderer.h"

namespace app {

namespace {

using platform::desktop::Painter;
using platform::desktop::SdlAudioOutput;

constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
// A frame longer than this (a debugger stop, a dragged window) is cut short rather than
// letting the song and the notes jump apart.
constexpr float kMaxFrameSeconds = 0.1f;

double Now() {
    return SdlAudioOutput::NowSeconds();
}

class TestSession final : public Session {
public:
    TestSession(engine::Runtime& runtime, const std::string& contentDir) {
        _clip = FindDemoClip(contentDir);
        BuildTestScene(runtime, _clip);
    }
    void DrawOverlay(Painter& painter, engine::Runtime& runtime, float fps) override {
        const float h = static_cast<float>(painter.Height());
        const float w = static_cast<float>(painter.Width());
        const float size = h * 0.028f;
        painter.DrawText("Sprout", {w * 0.5f, h * 0.90f}, size * 2.2f, {1, 1, 1, 1},
                         platform::desktop::TextAlign::Center);
        char line[96];
        std::snprintf(line, sizeof line, "desktop test scene - %s", _clip->Name().c_str());
        painter.DrawText(line, {w * 0.5f, h * 0.86f}, size * 0.8f, {1, 1, 1, 0.85f},
                         platform::desktop::TextAlign::Center);
        (void)runtime;
        std::snprintf(line, sizeof line, "%.0f fps", static_cast<double>(fps));
        painter.DrawText(line, {w * 0.03f, h * 0.97f}, size * 0.7f, {1, 1, 1, 0.8f});
    }

private:
    std::shared_ptr<engine::AudioClip> _clip;
};

// The quick-play level asked for; without --quick-play, the catalogue's first song, or the
// test scene when there is no content to play. nullptr and a reason when the song asked for is
// not there.
std::unique_ptr<Session> MakeSession(const AppOptions& options, engine::Runtime& runtime,
                                     platform::Haptics& haptics, std::string& error) {
    const std::string contentDir = boot::ContentDirectory::Resolve(options.contentDir);
    std::optional<QuickPlayLevel> level = ChooseQuickPlayLevel(contentDir, options, error);
    if (!level && !options.quickPlaySong) {
        engine::Log::WarningFormat("%s; showing the test scene", error.c_str());
        return std::make_unique<TestSession>(runtime, contentDir);
    }
    if (!level) {
        return nullptr;
    }
    return std::make_unique<QuickPlaySession>(
        runtime, std::move(level->song), std::move(level->difficult), options.autoplay, haptics);
}

struct FrameStats {
    std::vector<double> seconds;
    void Print(int width, int height) {
        if (seconds.empty()) {
            return;
        }
        std::sort(seconds.begin(), seconds.end());
        auto at = [&](double p) {
            return seconds[static_cast<std::size_t>(p * static_cast<double>(seconds.size() - 1))] *
                   1000.0;
        };
        std::printf(
            "{\"size\": \"%dx%d\", \"frames\": %zu, \"frame_ms_median\": %.3f, "
            "\"frame_ms_p99\": %.3f, \"frame_ms_max\": %.3f}\n",
            width, height, seconds.size(), at(0.5), at(0.99), at(1.0));
    }
};

// The script's runner on the session, with the screenshot hook the host gives; nullptr without
// a script.
std::unique_ptr<script::ScriptRunner> MakeScriptRunner(std::optional<script::Script>& script,
                                                       engine::Runtime& runtime, Session& session,
                                                       script::ScriptHost::Screenshot screenshot) {
    if (!script) {
        return nullptr;
    }
    script::ScriptHost host = script::SessionHooks(session);
    host.screenshot = std::move(screenshot);
    return std::make_unique<script::ScriptRunner>(runtime, std::move(*script), std::move(host));
}

int RunHeadless(const AppOptions& options, std::optional<script::Script>& script) {
    std::string error;
    auto target =
        platform::desktop::OffscreenTarget::Open(options.windowWidth, options.windowHeight, error);
    if (target == nullptr) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        return 1;
    }
    platform::HouseAdsSdk ads(platform::HouseAdsSettings::For(options.ads));  // outlives runtime
    engine::Runtime runtime;
    runtime.GetScreen().SetSize(options.windowWidth, options.windowHeight);
    platform::desktop::SdlRenderer renderer(
        target->Renderer(),
        platform::desktop::FontFiles{SPROUT_FONT_PATH, SPROUT_DISPLAY_FONT_PATH});
    renderer.SetPresent(false);
    runtime.SetRenderer(&renderer);
    (void)boot::BuildHouseAds(runtime, ads, boot::AdMediationSettings::HouseAdsPlaceholders());
    platform::desktop::ScreenHaptics haptics(renderer.Effects());
    std::unique_ptr<Session> session = MakeSession(options, runtime, haptics, error);
    if (session == nullptr) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        return 2;
    }
    renderer.SetSkyMaterial(session->Sky());
    float fps = 1.0f / kHeadlessFrameSeconds;
    renderer.AddOverlay([&](Painter& p, engine::Runtime& r) { session->DrawOverlay(p, r, fps); });

    const std::unique_ptr<script::ScriptRunner> runner = MakeScriptRunner(
        script, runtime, *session,
        [&](const std::string& path, std::string& e) { return target->SavePng(path, e); });
    // A script runs until its last step, --at otherwise.
    const auto frames =
        std::max(1, static_cast<int>(std::ceil(options.atSeconds / kHeadlessFrameSeconds - 1e-4)));
    FrameStats stats;
    stats.seconds.reserve(runner != nullptr ? 1 << 16 : static_cast<std::size_t>(frames));
    for (int i = 0; (runner != nullptr ? !runner->Finished() : i < frames) && !cli::StopRequested();
         ++i) {
        session->BeforeFrame(kHeadlessFrameSeconds);
        if (runner != nullptr) {
            runner->BeforeFrame();
        }
        const double start = Now();
        runtime.Tick(kHeadlessFrameSeconds);
        if (stats.seconds.size() < stats.seconds.capacity()) {
            stats.seconds.push_back(Now() - start);
        }
        if (runner != nullptr) {
            runner->AfterFrame();
        }
        session->AfterFrame();
    }
    if (cli::StopRequested()) {
        return 0;  // the caller reports the stop; no picture of a frame never reached
    }
    if (options.screenshotPath && !target->SavePng(*options.screenshotPath, error)) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        return 1;
    }
    if (options.frameStats) {
        stats.Print(options.windowWidth, options.windowHeight);
    }
    if (runner == nullptr || !runner->QuitSent()) {
        runtime.SendApplicationQuit();
    }
    return runner != nullptr ? runner->ExitCode() : 0;
}

int RunWindowed(const AppOptions& options, std::optional<script::Script>& script) {
    std::string error;
    platform::desktop::DesktopWindow::Options windowOptions;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    windowOptions.vsync = options.vsync;
    auto window = platform::desktop::DesktopWindow::Open(windowOptions, error);
    if (window == nullptr) {
        std::fprintf(stderr, "sprout: %s; try --headless --screenshot /tmp/sprout-shot.png\n",
                     error.c_str());
        return 1;
    }
    SdlAudioOutput::Options audioOptions;
    audioOptions.offsetSeconds = options.audioOffsetMs / 1000.0;
    std::unique_ptr<SdlAudioOutput> audio = SdlAudioOutput::Open(audioOptions, error);
    if (audio == nullptr) {
        engine::Log::WarningFormat("sprout: %s; playing silently", error.c_str());
    }

    platform::HouseAdsSdk ads(platform::HouseAdsSettings::For(options.ads));  // outlives runtime
    engine::Runtime runtime;
    if (audio != nullptr) {
        runtime.GetAudio().SetOutput(audio.get());
    }
    window->UpdateScreen(runtime.GetScreen());
    platform::desktop::SdlRenderer renderer(
        window->Renderer(),
        platform::desktop::FontFiles{SPROUT_FONT_PATH, SPROUT_DISPLAY_FONT_PATH});
    runtime.SetRenderer(&renderer);
    platform::desktop::DesktopInput input(runtime);
    auto updateSizes = [&] {
        window->UpdateScreen(runtime.GetScreen());
        int wp = 0, hp = 0;
        SDL_GetWindowSize(window->Window(), &wp, &hp);
        input.SetWindowSize(wp, hp, runtime.GetScreen().Width(), runtime.GetScreen().Height());
    };
    updateSizes();
    (void)boot::BuildHouseAds(runtime, ads, boot::AdMediationSettings::HouseAdsPlaceholders());

    platform::desktop::ScreenHaptics haptics(renderer.Effects());
    {
        std::unique_ptr<Session> session = MakeSession(options, runtime, haptics, error);
        if (session == nullptr) {
            std::fprintf(stderr, "sprout: %s\n", error.c_str());
            return 2;
        }
        input.SetRailPoint([&](int rail) { return session->RailPoint(rail); });
        renderer.SetSkyMaterial(session->Sky());
        float fps = 60.0f;
        renderer.AddOverlay(
            [&](Painter& p, engine::Runtime& r) { session->DrawOverlay(p, r, fps); });
        const std::unique_ptr<script::ScriptRunner> runner = MakeScriptRunner(
            script, runtime, *session, [&](const std::string& path, std::string& e) {
                return script::SaveRendererPng(window->Renderer(), path, e);
            });
        // A script's screenshot reads the frame back before it is presented.
        renderer.SetPresent(runner == nullptr);

        FrameStats stats;
        stats.seconds.reserve(1 << 20);
        double last = Now();
        input.MarkFrame(0.0, SDL_GetTicks());
        bool running = true;
        bool deviceStopped = false;
        while (running && !cli::StopRequested()) {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                running = input.Handle(event) && running;
            }
            if (!running) {
                break;
            }
            if (input.ResizePending()) {
                updateSizes();
            }
            if (input.IsMinimised()) {
                // Nothing to draw; the game waits as a phone app in the background would, its
                // sound stopped too, so the song and the notes stay together.
                if (audio != nullptr && !deviceStopped) {
                    audio->SetDevicePaused(true);
                    deviceStopped = true;
                }
                SDL_Delay(50);
                last = Now();
                continue;
            }
            if (deviceStopped) {
                audio->SetDevicePaused(false);
                deviceStopped = false;
            }
            const double now = Now();
            const auto dt = static_cast<float>(std::min<double>(now - last, kMaxFrameSeconds));
            last = now;
            fps += (1.0f / std::max(dt, 1e-4f) - fps) * 0.05f;
            session->BeforeFrame(dt);
            if (runner != nullptr) {
                runner->BeforeFrame();
            }
            const double start = Now();
            runtime.Tick(dt);
            if (stats.seconds.size() < stats.seconds.capacity()) {
                stats.seconds.push_back(Now() - start);
            }
            input.MarkFrame(runtime.GetTime().TimeSinceStartPrecise(), SDL_GetTicks());
            if (runner != nullptr) {
                runner->AfterFrame();
                SDL_RenderPresent(window->Renderer());
                running = !runner->Finished();
            }
            session->AfterFrame();
            if (options.fpsCap > 0) {
                const double until = now + 1.0 / options.fpsCap;
                const double wait = until - Now();
                if (wait > 0) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                }
            }
        }
        if (options.frameStats) {
            stats.Print(runtime.GetScreen().Width(), runtime.GetScreen().Height());
        }
        if (runner != nullptr && !runner->Finished() && !cli::StopRequested()) {
            std::fprintf(stderr, "script: the window closed before the script ended\n");
            return 1;
        }
        if (runner != nullptr) {
            return runner->ExitCode();
        }
    }
    // The runtime goes before the audio output it plays on (declared after it).
    return 0;
}

}  // namespace

int RunDesktopApp(const AppOptions& options) {
    // A bad script stops the run before any window, sound or level.
    std::optional<script::Script> script;
    if (options.scriptPath) {
        script::ScriptError error;
        script = script::LoadScript(*options.scriptPath, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.Message().c_str());
            return 2;
        }
    }
    if (const auto dir = platform::DataDirectory::Resolve(options.dataDir)) {
        engine::Log::InfoFormat("data directory: %s", dir->c_str());
    } else {
        engine::Log::Warning(
            "no data directory (set HOME or SPROUT_DATA_DIR); progress is not kept");
    }
    return options.headless ? RunHeadless(options, script) : RunWindowed(options, script);
}

}  // namespace app
