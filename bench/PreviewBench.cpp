// Song previews on the desktop's sound device code (SDL's dummy driver): how long from the
// press of a preview control until the excerpt is heard, and what the process's memory does
// for a short clip and a long one. The clips are OGG files (the demo songs' format) made once.
//   bench_preview --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "platform/desktop/SdlAudioOutput.h"
#include "ui/menu/SongPreviewController.h"

namespace {

namespace fs = std::filesystem;
using platform::desktop::SdlAudioOutput;
constexpr int kRate = 44100;

// A soft chord with a pulse, so the encoder has music-like work: minutes long.
fs::path MakeOgg(int minutes) {
    const fs::path path =
        fs::temp_directory_path() / ("sprout-preview-bench-" + std::to_string(minutes) + "min.ogg");
    if (fs::exists(path)) {
        return path;
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return {};
    }
    std::vector<float> block(static_cast<std::size_t>(kRate) * 2);
    const std::int64_t seconds = std::int64_t{minutes} * 60;
    for (std::int64_t s = 0; s < seconds; ++s) {
        for (int i = 0; i < kRate; ++i) {
            const double t = static_cast<double>(s) + static_cast<double>(i) / kRate;
            const double pulse = std::exp(-std::fmod(t, 0.5) * 8.0);
            const float v = static_cast<float>(
                0.2 * pulse * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277 * t)));
            block[static_cast<std::size_t>(i) * 2] = v;
            block[static_cast<std::size_t>(i) * 2 + 1] = v;
        }
        sf_writef_float(file, block.data(), kRate);
    }
    sf_close(file);
    return path;
}

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// Press to first sound, per iteration (manual time); the memory resident after the runs less
// before them.
void BM_PreviewStart(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    const fs::path ogg = MakeOgg(minutes);
    if (ogg.empty()) {
        state.SkipWithError("cannot write the OGG clip");
        return;
    }
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto output = SdlAudioOutput::Open({}, error);
    if (output == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        engine::Runtime runtime;
        runtime.GetAudio().SetOutput(output.get());
        engine::GameObject& object = runtime.CreateObject("Preview");
        auto& preview = object.AddComponent<ui::SongPreviewController>();
        runtime.CreateObject("Source", &object.GetTransform()).AddComponent<engine::AudioSource>();
        preview.Initialize();
        auto clip = std::make_shared<engine::AudioClip>("bench", minutes * 60.0f, 2, kRate);
        clip->SetFilePath(ogg.string());
        const double before = ResidentMegabytes();
        std::vector<double> latencies;
        for (auto _ : state) {
            const auto pressed = std::chrono::steady_clock::now();
            preview.PlayNewPreview(clip);
            const float from = preview._source->Time();
            // Frames of 1 ms until the position the game reads (what the player hears) moves.
            while (preview._source->Time() <= from) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                runtime.Tick(0.001f);
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
            state.SetIterationTime(seconds);
            latencies.push_back(seconds * 1000.0);
            preview.StopPreview();
            runtime.Tick(0.001f);
        }
        std::sort(latencies.begin(), latencies.end());
        auto at = [&](double p) {
            return latencies[static_cast<std::size_t>(p *
                                                      static_cast<double>(latencies.size() - 1))];
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p90_ms"] = at(0.9);
        state.counters["max_ms"] = latencies.back();
        state.counters["rss_growth_mb"] = ResidentMegabytes() - before;
        state.counters["clip_mb_on_disk"] = static_cast<double>(fs::file_size(ogg)) / 1e6;
    }
    output.reset();
    engine::Log::SetSink(previous);
}
BENCHMARK(BM_PreviewStart)
    ->Arg(1)
    ->Arg(30)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
