// Measures the desktop audio clock: plays a looping tone on the SDL device for a while, reads
// the position the game sees once per frame, and compares it with the device's own clock (the
// frames it has consumed, fitted over the whole run). Prints one JSON object.
#include <SDL.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/Checks.h"
#include "cli/Tool.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "platform/desktop/ClipReader.h"
#include "platform/desktop/SdlAudioOutput.h"

namespace {

using platform::desktop::SdlAudioOutput;

class Tone final : public engine::PcmSource {
public:
    explicit Tone(std::int64_t frames) : _frames(frames) {}
    [[nodiscard]] std::int64_t FrameCount() const override { return _frames; }
    [[nodiscard]] int Channels() const override { return 1; }
    [[nodiscard]] int SampleRate() const override { return 44100; }
    std::int64_t Read(std::int64_t start, float* out, std::int64_t frames) override {
        const std::int64_t n = std::min(frames, _frames - start);
        for (std::int64_t i = 0; i < n; ++i) {
            out[i] = 0.1f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(start + i) /
                                     44100.0f);
        }
        return std::max<std::int64_t>(0, n);
    }

private:
    std::int64_t _frames;
};

struct Callbacks {
    std::vector<double> times;
    std::vector<std::int64_t> frames;
    std::atomic<std::size_t> count{0};
};

void Probe(void* context, double now, std::int64_t framesBefore, int) {
    auto* c = static_cast<Callbacks*>(context);
    const std::size_t i = c->count.load(std::memory_order_relaxed);
    if (i < c->times.size()) {
        c->times[i] = now;
        c->frames[i] = framesBefore;
        c->count.store(i + 1, std::memory_order_release);
    }
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const auto i =
        static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1));
    return v[i];
}

int Measure(const cli::Tool& tool, int argc, char** argv) {
    double seconds = 300.0;
    float pitch = 1.0f;
    std::string clipPath;
    CLI::App app{
        "Plays a looping tone (or the audio file, streamed as the game streams songs) on\n"
        "the SDL audio device (set SDL_AUDIODRIVER=dummy to run without sound hardware)\n"
        "and prints, as JSON, how the position the game reads follows the device's\n"
        "consumed frames."};
    // Above a day the per-callback records alone would need gigabytes.
    app.add_option("--seconds", seconds, "How long to measure (default 300)")
        ->check(cli::Finite(1.0, 86400.0));
    app.add_option("--pitch", pitch, "Playback pitch (default 1)")->check(cli::AboveZero(16.0));
    app.add_option("--clip", clipPath, "An audio file to play instead of the tone");
    if (const auto exitCode = tool.Parse(app, argc, argv)) {
        return *exitCode;
    }

    std::string error;
    auto output = SdlAudioOutput::Open({}, error);
    if (output == nullptr) {
        return tool.BadInput(error);
    }
    const double rate = output->SampleRate();
    Callbacks callbacks;
    const auto expected =
        static_cast<std::size_t>(seconds * rate / output->BufferFrames() * 1.5) + 1000;
    callbacks.times.resize(expected);
    callbacks.frames.resize(expected);
    output->SetCallbackProbe(&Probe, &callbacks);

    engine::Runtime runtime;
    runtime.GetAudio().SetOutput(output.get());
    {
        double loopSeconds = 7.0;
        std::shared_ptr<engine::AudioClip> clip;
        if (clipPath.empty()) {
            clip = std::make_shared<engine::AudioClip>("tone", static_cast<float>(loopSeconds), 1,
                                                       44100);
            clip->SetSource(std::make_shared<Tone>(static_cast<std::int64_t>(loopSeconds * 44100)));
        } else {
            platform::desktop::ClipReader::FileInfo info;
            if (!platform::desktop::ClipReader::Probe(clipPath, info)) {
                return tool.BadInput("cannot read audio file " + clipPath);
            }
            loopSeconds = static_cast<double>(info.frames) / info.sampleRate;
            clip = std::make_shared<engine::AudioClip>("clip", static_cast<float>(loopSeconds),
                                                       info.channels, info.sampleRate);
            clip->SetFilePath(clipPath);
        }
        const double kLoopSeconds = loopSeconds;
        auto& source = runtime.CreateObject("Tone").AddComponent<engine::AudioSource>();
        source.SetClip(clip);
        source.SetLoop(true);
        source.SetPitch(pitch);
        source.Play();

        std::vector<double> frameTimes;
        std::vector<double> positions;  // clip seconds, unwrapped over loops
        frameTimes.reserve(static_cast<std::size_t>(seconds * 70));
        positions.reserve(frameTimes.capacity());
        int backwards = 0;
        double unwrap = 0.0;
        double last = 0.0;
        const double start = SdlAudioOutput::NowSeconds();
        double next = start;
        double previous = start;
        while (SdlAudioOutput::NowSeconds() - start < seconds && !cli::StopRequested()) {
            next += 1.0 / 60.0;
            std::this_thread::sleep_for(
                std::chrono::duration<double>(next - SdlAudioOutput::NowSeconds()));
            const double now = SdlAudioOutput::NowSeconds();
            runtime.Tick(static_cast<float>(now - previous));
            previous = now;
            const double p = source.Time();
            if (p + 1.0 < last) {
                unwrap += kLoopSeconds;  // a loop
            } else if (p < last) {
                ++backwards;
            }
            last = p;
            frameTimes.push_back(now);
            positions.push_back(p + unwrap);
        }
        source.Stop();
        if (cli::StopRequested()) {
            runtime.GetAudio().SetOutput(nullptr);
            return cli::kOk;  // Run reports the stop; a cut run measures nothing
        }

        // The device's clock: a straight line through the callbacks' (time, frames) pairs.
        const std::size_t n = callbacks.count.load(std::memory_order_acquire);
        double st = 0, sf = 0, stt = 0, stf = 0;
        const double t0 = callbacks.times[0];
        for (std::size_t i = 0; i < n; ++i) {
            const double t = callbacks.times[i] - t0;
            const auto f = static_cast<double>(callbacks.frames[i]);
            st += t;
            sf += f;
            stt += t * t;
            stf += t * f;
        }
        const double dn = static_cast<double>(n);
        const double slope = (dn * stf - st * sf) / (dn * stt - st * st);
        const double intercept = (sf - slope * st) / dn;
        std::vector<double> callbackJitterMs;
        for (std::size_t i = 0; i < n; ++i) {
            const double fit = intercept + slope * (callbacks.times[i] - t0);
            callbackJitterMs.push_back((static_cast<double>(callbacks.frames[i]) - fit) / rate *
                                       1000.0);
        }

        // Residual of what the game read against the device clock (clip seconds → device time).
        // Two references: the frames the device had consumed at that moment (straight between
        // its callbacks), and the straight line through the whole run.
        std::vector<double> residual;
        std::vector<double> residualFit;
        std::vector<double> naive;
        std::size_t k = 0;
        const std::size_t skip = 60;  // the first second: the filter settles
        for (std::size_t i = skip; i < frameTimes.size(); ++i) {
            while (k + 1 < n && callbacks.times[k + 1] <= frameTimes[i]) {
                ++k;
            }
            if (k + 1 >= n) {
                break;
            }
            const double span = callbacks.times[k + 1] - callbacks.times[k];
            const double u = span > 0 ? (frameTimes[i] - callbacks.times[k]) / span : 0.0;
            const double consumed =
                static_cast<double>(callbacks.frames[k]) +
                u * static_cast<double>(callbacks.frames[k + 1] - callbacks.frames[k]);
            const double fitted = intercept + slope * (frameTimes[i] - t0);
            const double heard = positions[i] / pitch;
            residual.push_back(heard - consumed / rate);
            residualFit.push_back(heard - fitted / rate);
            naive.push_back(static_cast<double>(callbacks.frames[k]) / rate - consumed / rate);
        }
        auto centre = [](std::vector<double>& v) {
            const double m = Percentile(v, 0.5);
            for (double& x : v) {
                x = (x - m) * 1000.0;
            }
        };
        centre(residual);
        centre(residualFit);
        centre(naive);
        std::vector<double> absResidual, absFit, absNaive, absCallback;
        for (double x : residual)
            absResidual.push_back(std::fabs(x));
        for (double x : residualFit)
            absFit.push_back(std::fabs(x));
        for (double x : naive)
            absNaive.push_back(std::fabs(x));
        for (double x : callbackJitterMs)
            absCallback.push_back(std::fabs(x));
        // Drift: the mean residual of the last minute against the first.
        const std::size_t window = std::min<std::size_t>(residual.size() / 4, 3600);
        double first = 0, lastWindow = 0;
        for (std::size_t i = 0; i < window; ++i) {
            first += residual[i];
            lastWindow += residual[residual.size() - 1 - i];
        }
        first /= static_cast<double>(std::max<std::size_t>(window, 1));
        lastWindow /= static_cast<double>(std::max<std::size_t>(window, 1));

        std::printf(
            "{\"driver\": \"%s\", \"clip\": \"%s\", \"loops\": %d, \"seconds\": %.1f, "
            "\"pitch\": %.3f, \"sample_rate\": %d, "
            "\"buffer_frames\": %d, \"frames_read\": %zu, \"callbacks\": %zu,\n"
            " \"device_rate_fitted_hz\": %.3f,\n"
            " \"callback_time_jitter_ms\": {\"p50\": %.3f, \"p99\": %.3f, \"max\": %.3f},\n"
            " \"position_vs_consumed_frames_ms\": {\"p50\": %.3f, \"p99\": %.3f, \"max\": %.3f},\n"
            " \"position_vs_fitted_clock_ms\": {\"p50\": %.3f, \"p99\": %.3f, \"max\": %.3f},\n"
            " \"last_callback_only_ms\": {\"p50\": %.3f, \"p99\": %.3f, \"max\": %.3f},\n"
            " \"drift_ms_first_to_last_window\": %.4f, \"backward_steps_within_a_loop\": %d}\n",
            SDL_GetCurrentAudioDriver(), clipPath.empty() ? "tone" : clipPath.c_str(),
            static_cast<int>(std::lround(unwrap / kLoopSeconds)), seconds,
            static_cast<double>(pitch), output->SampleRate(), output->BufferFrames(),
            frameTimes.size(), n, slope, Percentile(absCallback, 0.5),
            Percentile(absCallback, 0.99), Percentile(absCallback, 1.0),
            Percentile(absResidual, 0.5), Percentile(absResidual, 0.99),
            Percentile(absResidual, 1.0), Percentile(absFit, 0.5), Percentile(absFit, 0.99),
            Percentile(absFit, 1.0), Percentile(absNaive, 0.5), Percentile(absNaive, 0.99),
            Percentile(absNaive, 1.0), lastWindow - first, backwards);
    }
    runtime.GetAudio().SetOutput(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Tool tool("sprout-audioclock");
    return tool.Run([&] { return Measure(tool, argc, argv); });
}
