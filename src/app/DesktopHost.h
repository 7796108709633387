#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/FrameClock.h"
#include "data/Settings.h"
#include "engine/core/Event.h"
#include "engine/input/Input.h"

namespace engine {
class AudioOutput;
class Runtime;
}  // namespace engine

namespace services {
class PlatformServiceController;
}

namespace app {

class DesktopHost;
class Session;
class SongDropImport;

// What a driver of the game (a UI script, a test) plugs into the frame loop. Every call is on the
// main thread, between frames; gameSeconds is the game time the frame starts or ended at.
class FrameHook {
public:
    virtual ~FrameHook() = default;
    // Before a frame is run: queue input, send a pause.
    virtual void BeforeFrame(DesktopHost& /*host*/, double /*gameSeconds*/) {}
    // After the frame is drawn and before it is shown: look at it, take a screenshot.
    virtual void AfterFrame(DesktopHost& /*host*/, double /*gameSeconds*/) {}
    // Asked before each frame; true ends the run.
    [[nodiscard]] virtual bool WantsQuit() const { return false; }
};

// Stand-ins for the machine, for tests. Unset, a window's run reads the OS clock and plays on
// the SDL device; a headless run counts frames of 1/60 s on the engine's headless clock. A wall
// clock given times each frame as a window's run would (see FrameClock).
struct HostDevices {
    std::function<double()> wallClock;     // seconds; read once per frame
    engine::AudioOutput* audio = nullptr;  // outlives the host
};

// The desktop game: the runtime, the renderer on a window or an off-screen picture, the sound
// device or the headless audio clock, input, house ads, haptics and the session, built once for
// both kinds of run, and the one frame loop that plays them.
class LiveSettings;

class DesktopHost {
public:
    // The stack the options ask for, or nullptr with `error` (one line, no program name) and
    // the process's exit code in `exitCode`: 1 when the machine cannot run it (no display, no
    // off-screen picture), 2 when the options name a song that is not there.
    // The player's settings go to the sound (offset, volumes), the screen effects (reduced
    // motion), the haptics switch, the level's judging and its hit-error bar; later changes go
    // through Settings().
    static std::unique_ptr<DesktopHost> Open(const AppOptions& options, std::string& error,
                                             int& exitCode, HostDevices devices = {},
                                             const data::Settings& settings = {});
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Plays until the window is closed, Quit() is called or the hook wants to stop; a headless
    // run without a hook stops after --at seconds, then saves --screenshot. Returns the exit code.
    int Run(FrameHook* hook = nullptr);

    [[nodiscard]] engine::Runtime& GetRuntime();
    [[nodiscard]] Session& GetSession() { return *_session; }
    // The settings as they run now; OnChanged tells who keeps them.
    [[nodiscard]] LiveSettings& Settings();
    [[nodiscard]] bool Headless() const { return _options.headless; }
    [[nodiscard]] const AppOptions& Options() const { return _options; }
    [[nodiscard]] std::int64_t FramesRun() const { return _framesRun; }
    // SDL's name of what draws: "software", "opengl", "opengles2".
    [[nodiscard]] const std::string& RendererName() const;
    // Each frame's update plus render (and, for a headless GPU, showing it) so far, seconds.
    [[nodiscard]] const std::vector<double>& FrameSeconds() const;
    // SDL calls that drew so far (SdlRenderer::DrawCalls).
    [[nodiscard]] std::uint64_t DrawCalls() const;
    // Screen pixels drawn so far: a frame draws only where it differs from the last unless
    // partial redraw is off (SdlRenderer::SetPartialRedraw).
    [[nodiscard]] std::uint64_t PixelsDrawn() const;
    // Frames so far that moved a scroll view's pixels instead of drawing them again.
    [[nodiscard]] std::uint64_t FramesMoved() const;
    void SetPartialRedraw(bool on);
    // What lets a frame draw only where it changed (SdlRenderer::PartialRedrawBy).
    [[nodiscard]] const char* PartialRedrawBy() const;

    // The frame last drawn, as a PNG; false and a reason when it cannot be written.
    bool SaveScreenshot(const std::string& path, std::string& error);
    // Input for the next frame, dated now in game time, as the platform would queue it.
    void QueueTouch(engine::Vector2 screenPoint, engine::TouchPhase phase, std::int32_t fingerId);
    void QueueKey(engine::Key key, bool down);
    // A file dropped on the window: it joins the player's library (SongDropImport).
    void DropFile(const std::string& path);
    // The game services of this machine (the leaderboard and its screen) and the importer of
    // dropped songs; none without a data directory.
    [[nodiscard]] services::PlatformServiceController* ServicesController();
    [[nodiscard]] SongDropImport* SongImport();
    // The application's notifications, as a phone (or the window) sends them.
    void SendPause(bool paused);
    // Ends the run after the current frame.
    void Quit() { _quit = true; }

private:
    struct Stack;
    explicit DesktopHost(const AppOptions& options);
    // One frame: clocks, hook, session, tick, present. False once the window was closed.
    bool Frame(FrameHook* hook);
    bool PumpEvents();
    void RestartClock();

    AppOptions _options;
    std::unique_ptr<Stack> _stack;
    std::unique_ptr<Session> _session;
    FrameClock _clock;
    std::int64_t _framesRun = 0;
    bool _quit = false;
};

}  // namespace app
