// Scripted scenes played headless on each renderer and size, each frame's update plus render
// timed, next to the floor of the same renderer and size: a bare clear and present. Prints a
// table with allocations, drawing SDL calls and the share of the screen drawn per frame (a frame
// draws only where it changed; pixels a scrolled list moved along count as not drawn); not a
// test (the machine is shared, so only ratios within one run mean much).
//
//   bench_scenes [--frames N] [--scene NAME] [--renderer software|gpu] [--size WxH] [--slow]
//                [--whole] [--each] [--runs N]
//
// --whole: every frame drawn whole, as before frames drew only where they changed.
// --runs N: each row played N times alike (the same seeds); after it, each frame's least time
// over the runs, and the floor's least: the frames' own cost, with the machine's other work
// left out (the row itself is the first run).
// --each: after each row, every timed frame with its frame number (to line runs up).
// --slow: after each row, the slowest 1 % of its timed frames, each with its frame number
// (counted from the first frame the host ran), to find what the p99 frames do.
//
// The GPU rows need a display (under Xvfb with Mesa: llvmpipe); without one they say why.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "AllocationCounter.h"
#include "app/AppOptions.h"
#include "app/DesktopHost.h"
#include "app/script/ShownUi.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Selectable.h"
#include "engine/view/Screen.h"
#include "platform/desktop/DesktopWindow.h"

namespace {

using platform::desktop::RendererChoice;

struct Size {
    int width;
    int height;
};

// A scene: how the app is started, how many frames pass before timing begins, and what a
// player does before each frame (nothing when empty).
struct Scene {
    const char* name;
    std::function<void(app::AppOptions&)> setUp;
    int warmupFrames;
    std::function<void(app::DesktopHost&, std::int64_t frame)> play;
};

// A finger flicking the song list up, then down, over and over: a drag of 30 frames, then 90
// frames of glide. The list is built before timing begins.
void FlickTheList(app::DesktopHost& host, std::int64_t frame) {
    const engine::Screen& screen = host.GetRuntime().GetScreen();
    const auto w = static_cast<float>(screen.Width());
    const auto h = static_cast<float>(screen.Height());
    const std::int64_t at = frame % 240;
    const float way = at < 120 ? 1.0f : -1.0f;  // up, then down
    const std::int64_t into = at % 120;
    const engine::Vector2 start{w * 0.5f, h * (way > 0.0f ? 0.3f : 0.6f)};
    const engine::Vector2 step{0.0f, way * h * 0.01f};
    if (into == 0) {
        host.QueueTouch(start, engine::TouchPhase::Began, 7);
    } else if (into < 30) {
        host.QueueTouch(start + step * static_cast<float>(into), engine::TouchPhase::Moved, 7);
    } else if (into == 30) {
        host.QueueTouch(start + step * 30.0f, engine::TouchPhase::Ended, 7);
    }
}

// "No thanks" every two and a half seconds: the win screen goes, comes back and pays its gems,
// which fly to the counter.
void LeaveWin(app::DesktopHost& host, std::int64_t frame) {
    constexpr std::int64_t kEvery = 150;
    static engine::Vector2 pressed;
    // Made in the warm-up of each run (its storage is the harness's, not the game's) and kept.
    static std::unique_ptr<app::script::ShownUi> shown;
    if (frame == 0 || shown == nullptr) {
        shown = std::make_unique<app::script::ShownUi>(host.GetRuntime());
    }
    if (frame % kEvery == 0) {
        if (engine::Selectable* button = shown->FindWidget("No thanks")) {
            pressed = app::script::ShownUi::Centre(*button);
            host.QueueTouch(pressed, engine::TouchPhase::Began, 0);
        }
    } else if (frame % kEvery == 2) {
        host.QueueTouch(pressed, engine::TouchPhase::Ended, 0);
    }
}

const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> scenes{
        {"level (autoplay)",
         [](app::AppOptions& o) {
             o.quickPlaySong = "First Sprout";
             o.autoplay = true;
         },
         180,
         {}},
        // A fresh record, never the player's (each run has its own): nothing here buys.
        {"menu (list flicked)", [](app::AppOptions& o) { o.menu = true; }, 120, FlickTheList},
        {"win, gems in flight", [](app::AppOptions& o) { o.showScreen = "win"; }, 60, LeaveWin},
    };
    return scenes;
}

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
};

Figures Of(std::vector<double> seconds) {
    if (seconds.empty()) {
        return {};
    }
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double p) {
        return seconds[static_cast<std::size_t>(p * static_cast<double>(seconds.size() - 1))] *
               1000.0;
    };
    return {at(0.5), at(0.99)};
}

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Clear and present, `frames` times, on the renderer the game would draw with.
bool Floor(RendererChoice renderer, Size size, int frames, Figures& out, std::string& why) {
    std::unique_ptr<platform::desktop::DesktopWindow> window;
    std::unique_ptr<platform::desktop::OffscreenTarget> target;
    SDL_Renderer* sdl = nullptr;
    if (renderer == RendererChoice::Gpu) {
        if (!platform::desktop::DesktopWindow::DisplayAvailable(why)) {
            return false;
        }
        platform::desktop::DesktopWindow::Options o;
        o.width = size.width;
        o.height = size.height;
        o.vsync = false;
        o.hidden = true;
        o.renderer = RendererChoice::Gpu;
        window = platform::desktop::DesktopWindow::Open(o, why);
        sdl = window != nullptr ? window->Renderer() : nullptr;
    } else {
        target = platform::desktop::OffscreenTarget::Open(size.width, size.height, why);
        sdl = target != nullptr ? target->Renderer() : nullptr;
    }
    if (sdl == nullptr) {
        return false;
    }
    std::vector<double> seconds;
    seconds.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames + 30; ++i) {
        const double start = Now();
        SDL_SetRenderDrawColor(sdl, 40, 90, 160, 255);
        SDL_RenderClear(sdl);
        SDL_RenderPresent(sdl);
        if (i >= 30) {
            seconds.push_back(Now() - start);
        }
        if (window != nullptr) {
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
    }
    out = Of(std::move(seconds));
    return true;
}

// Ends the run after the warm-up and `frames` timed frames; counts the allocations made in them.
class Counter final : public app::FrameHook {
public:
    Counter(int warmup, int frames, const Scene& scene)
        : _warmup(warmup), _frames(frames), _scene(scene) {}
    void BeforeFrame(app::DesktopHost& host, double /*gameSeconds*/) override {
        if (_scene.play) {
            _scene.play(host, host.FramesRun());
        }
        if (host.FramesRun() == _warmup) {
            _allocations = bench::AllocationScope();
            _calls = host.DrawCalls();
            _pixels = host.PixelsDrawn();
        }
    }
    void AfterFrame(app::DesktopHost& host, double /*gameSeconds*/) override {
        if (host.FramesRun() == _warmup + _frames) {
            _allocated = _allocations.Count();
            _calls = host.DrawCalls() - _calls;
            _pixels = host.PixelsDrawn() - _pixels;
            _done = true;
        }
    }
    [[nodiscard]] bool WantsQuit() const override { return _done; }
    [[nodiscard]] std::uint64_t Allocated() const { return _allocated; }
    [[nodiscard]] std::uint64_t Calls() const { return _calls; }
    [[nodiscard]] std::uint64_t Pixels() const { return _pixels; }

private:
    int _warmup;
    int _frames;
    const Scene& _scene;
    bench::AllocationScope _allocations;
    std::uint64_t _allocated = 0;
    std::uint64_t _calls = 0;
    std::uint64_t _pixels = 0;
    bool _done = false;
};

struct Row {
    Figures scene;
    std::vector<std::pair<double, std::size_t>> slowest;  // seconds, frame number
    std::vector<double> each;                             // every timed frame, seconds
    std::uint64_t allocations = 0;
    std::uint64_t calls = 0;
    std::uint64_t pixels = 0;
    std::string renderer;
};

bool Play(const Scene& scene, RendererChoice renderer, Size size, int frames, bool whole,
          const std::string& dataDir, Row& row, std::string& why) {
    app::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir;  // a save of its own, fresh: the player's is never read or written
    o.renderer = renderer;
    o.windowWidth = size.width;
    o.windowHeight = size.height;
    scene.setUp(o);
    int exitCode = 0;
    auto host = app::DesktopHost::Open(o, why, exitCode);
    if (host == nullptr) {
        return false;
    }
    host->SetPartialRedraw(!whole);
    Counter counter(scene.warmupFrames, frames, scene);
    host->Run(&counter);
    const std::vector<double>& all = host->FrameSeconds();
    const auto skip = std::min(all.size(), static_cast<std::size_t>(scene.warmupFrames));
    row.scene = Of(std::vector<double>(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end()));
    for (std::size_t i = skip; i < all.size(); ++i) {
        row.slowest.emplace_back(all[i], i);
        row.each.push_back(all[i]);
    }
    const std::size_t keep = std::max<std::size_t>(1, row.slowest.size() / 100);
    std::partial_sort(
        row.slowest.begin(),
        row.slowest.begin() + static_cast<std::ptrdiff_t>(std::min(keep, row.slowest.size())),
        row.slowest.end(), std::greater<>());
    row.slowest.resize(std::min(keep, row.slowest.size()));
    row.allocations = counter.Allocated();
    row.calls = counter.Calls();
    row.pixels = counter.Pixels();
    row.renderer = host->RendererName();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    std::string onlyScene;
    std::string onlyRenderer;
    std::string onlySize;
    bool slow = false;
    bool whole = false;
    bool each = false;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            frames = std::max(10, std::atoi(argv[++i]));
        } else if (arg == "--scene" && hasValue) {
            onlyScene = argv[++i];
        } else if (arg == "--renderer" && hasValue) {
            onlyRenderer = argv[++i];
        } else if (arg == "--size" && hasValue) {
            onlySize = argv[++i];
        } else if (arg == "--slow") {
            slow = true;
        } else if (arg == "--whole") {
            whole = true;
        } else if (arg == "--each") {
            each = true;
        } else if (arg == "--runs" && hasValue) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg.rfind("--benchmark", 0) == 0) {
            // run-bench.sh passes Google Benchmark's flags to every benchmark
        } else {
            std::fprintf(stderr, "bench_scenes: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    engine::NullLogSink quiet;
    engine::Log::SetSink(&quiet);
    std::string folder = (std::filesystem::temp_directory_path() / "sprout-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "bench_scenes: cannot make a folder for the saves in %s: %s\n",
                     folder.c_str(), std::strerror(errno));
        return 1;
    }
    const std::filesystem::path saves = folder;
    int plays = 0;
    const std::vector<std::pair<const char*, RendererChoice>> renderers{
        {"software", RendererChoice::Software}, {"gpu", RendererChoice::Gpu}};
    const std::vector<Size> sizes{{540, 960}, {1080, 1920}};
    std::printf("%-22s %-10s %-10s %8s %8s %8s %8s %9s %7s %6s %6s\n", "scene", "renderer", "size",
                "median", "p99", "floor", "floor99", "p99/floor", "allocs", "calls", "drawn");
    for (const auto& [kind, choice] : renderers) {
        if (!onlyRenderer.empty() && onlyRenderer != kind) {
            continue;
        }
        for (const Size size : sizes) {
            char sizeName[32];
            std::snprintf(sizeName, sizeof sizeName, "%dx%d", size.width, size.height);
            if (!onlySize.empty() && onlySize != sizeName) {
                continue;
            }
            Figures floor;
            std::string why;
            std::vector<Figures> floors;
            for (int r = 0; r < runs && why.empty(); ++r) {
                if (Floor(choice, size, frames, floor, why)) {
                    floors.push_back(floor);
                }
            }
            if (floors.empty()) {
                std::printf("%-22s %-10s %-10s none: %s\n", "(floor)", kind, sizeName, why.c_str());
                continue;
            }
            // Of several runs, the least: what the machine's other work added is left out.
            for (const Figures& f : floors) {
                floor.median = std::min(floor.median, f.median);
                floor.p99 = std::min(floor.p99, f.p99);
            }
            std::printf("%-22s %-10s %-10s %8.3f %8.3f\n", "(floor: clear+present)", kind, sizeName,
                        floor.median, floor.p99);
            for (const Scene& scene : Scenes()) {
                if (!onlyScene.empty() && onlyScene != scene.name) {
                    continue;
                }
                Row row;
                const std::string dataDir =
                    (saves / std::to_string(++plays)).string();  // each run starts afresh
                engine::ParticleEffect::RestartSeeds();          // and plays the same frames
                if (!Play(scene, choice, size, frames, whole, dataDir, row, why)) {
                    std::printf("%-22s %-10s %-10s failed: %s\n", scene.name, kind, sizeName,
                                why.c_str());
                    continue;
                }
                const double screen = static_cast<double>(size.width) * size.height * frames;
                std::printf("%-22s %-10s %-10s %8.3f %8.3f %8.3f %8.3f %9.2f %7.2f %6.1f %5.0f%%\n",
                            scene.name, row.renderer.c_str(), sizeName, row.scene.median,
                            row.scene.p99, floor.median, floor.p99,
                            floor.p99 > 0.0 ? row.scene.p99 / floor.p99 : 0.0,
                            static_cast<double>(row.allocations) / frames,
                            static_cast<double>(row.calls) / frames,
                            100.0 * static_cast<double>(row.pixels) / screen);
                if (runs > 1) {
                    // Each frame's least time over the runs: the frames' own cost, with what
                    // the machine's other work added to any one run left out.
                    std::vector<double> fewest = row.each;
                    for (int r = 1; r < runs; ++r) {
                        Row again;
                        engine::ParticleEffect::RestartSeeds();
                        if (!Play(scene, choice, size, frames, whole,
                                  (saves / std::to_string(++plays)).string(), again, why)) {
                            break;
                        }
                        for (std::size_t i = 0; i < fewest.size() && i < again.each.size(); ++i) {
                            fewest[i] = std::min(fewest[i], again.each[i]);
                        }
                    }
                    const Figures least = Of(fewest);
                    std::printf(
                        "%-22s %-10s %-10s %8.3f %8.3f %8.3f %8.3f %9.2f  (each frame's "
                        "least of %d runs)\n",
                        "", "", "", least.median, least.p99, floor.median, floor.p99,
                        floor.p99 > 0.0 ? least.p99 / floor.p99 : 0.0, runs);
                }
                if (slow) {
                    for (const auto& [seconds, frame] : row.slowest) {
                        std::printf("  slow frame %zu: %.3f ms\n", frame, seconds * 1000.0);
                    }
                }
                if (each) {
                    const auto first = static_cast<std::size_t>(scene.warmupFrames);
                    for (std::size_t i = 0; i < row.each.size(); ++i) {
                        std::printf("  frame %zu: %.3f ms\n", first + i, row.each[i] * 1000.0);
                    }
                }
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(saves, ignored);
    return 0;
}
