// Measures the desktop audio clock: plays a looping clip on the SDL device for a while, reads
// the position the game sees once per frame, and compares it with the device's own clock (the
// frames it has consumed). On SDL's disk driver the clip is a ramp whose samples encode their
// own clip frame, so the written audio says which frame was heard when, and every reading is
// checked against it, through pitch changes, seeks and an offset. Prints one JSON object.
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
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "cli/Checks.h"
#include "cli/Tool.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "platform/desktop/ClipReader.h"
#include "platform/desktop/SdlAudioOutput.h"

namespace {

using platform::desktop::SdlAudioOutput;

constexpr int kClipRate = 44100;
constexpr double kMaxPitch = 16.0;

// A clip source that can be slowed down, as a busy disk slows the decoder.
class SlowSource : public engine::PcmSource {
public:
    SlowSource(std::int64_t frames, int delayMs) : _frames(frames), _delayMs(delayMs) {}
    [[nodiscard]] std::int64_t FrameCount() const override { return _frames; }
    [[nodiscard]] int Channels() const override { return 1; }
    [[nodiscard]] int SampleRate() const override { return kClipRate; }
    std::int64_t Read(std::int64_t start, float* out, std::int64_t frames) override {
        if (_delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(_delayMs));
        }
        const std::int64_t n = std::max<std::int64_t>(0, std::min(frames, _frames - start));
        for (std::int64_t i = 0; i < n; ++i) {
            out[i] = Sample(start + i);
        }
        return n;
    }

protected:
    virtual float Sample(std::int64_t frame) const = 0;

private:
    std::int64_t _frames;
    int _delayMs;
};

class Tone final : public SlowSource {
public:
    using SlowSource::SlowSource;

private:
    float Sample(std::int64_t frame) const override {
        return 0.1f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(frame) /
                               static_cast<float>(kClipRate));
    }
};

// Every sample is its clip frame: kRampBase + frame * kRampStep, so silence reads as no frame
// and a float keeps a few hundredths of a frame up to ~90 s of clip. A resampler keeps a ramp a
// ramp, so at any pitch the written audio still says where in the clip it came from.
constexpr double kRampBase = 1.0 / 64.0;
constexpr double kRampStep = 1.0 / 4194304.0;  // 2^-22

class Ramp final : public SlowSource {
public:
    using SlowSource::SlowSource;

private:
    float Sample(std::int64_t frame) const override {
        return static_cast<float>(kRampBase + static_cast<double>(frame) * kRampStep);
    }
};

// The clip frame a written sample came from; negative for silence.
double RampFrame(float sample) {
    return sample < kRampBase / 2 ? -1.0 : (static_cast<double>(sample) - kRampBase) / kRampStep;
}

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

// One reading of the game's position, with what was asked of the source at that frame.
struct Reading {
    double time = 0.0;
    double position = 0.0;    // clip seconds, wrapped
    double clockHeard = 0.0;  // the device frame the output's own clock said was heard
    float pitch = 1.0f;
    int seek = -1;  // the seek made just before this frame's tick
};

struct Seek {
    double target = 0.0;
    std::size_t reading = 0;
};

// The consumed-frame count at `time`, straight between the callbacks around it; < 0 outside.
double ConsumedAt(const Callbacks& c, std::size_t n, double time, std::size_t& k) {
    while (k + 1 < n && c.times[k + 1] <= time) {
        ++k;
    }
    if (k + 1 >= n || time < c.times[k]) {
        return -1.0;
    }
    const double span = c.times[k + 1] - c.times[k];
    const double u = span > 0 ? (time - c.times[k]) / span : 0.0;
    return static_cast<double>(c.frames[k]) +
           u * static_cast<double>(c.frames[k + 1] - c.frames[k]);
}

// The device frame nearest `around` at which the written ramp passes `clipFrame`; < 0 when
// none lies within `window` frames. A resampler adds a few frames of noise to the ramp, so the
// crossing is taken on a straight line fitted through 2 * kFitFrames + 1 frames around it, or
// just after or before it next to a cut, which must rise no steeper than the highest pitch (a
// seek or a loop point in the stream is no crossing).
double FindHeard(const std::vector<float>& written, double clipFrame, double around,
                 std::int64_t window) {
    constexpr std::int64_t kFitFrames = 16;
    const auto frames = static_cast<std::int64_t>(written.size() / 2);
    const auto centre = static_cast<std::int64_t>(std::floor(around));
    const auto at = [&](std::int64_t d) {
        return RampFrame(written[static_cast<std::size_t>(2 * d)]);
    };
    for (std::int64_t k = 0; k <= window; ++k) {
        for (const std::int64_t d : {centre + k, centre - k}) {
            if (d < 0 || d >= frames || (k == 0 && d != centre)) {
                continue;
            }
            const double a = at(d);
            if (a < 0.0 || std::fabs(a - clipFrame) > kMaxPitch * kFitFrames) {
                continue;
            }
            for (const std::int64_t from : {-kFitFrames, std::int64_t{0}, -2 * kFitFrames}) {
                if (d + from < 0 || d + from + 2 * kFitFrames >= frames) {
                    continue;
                }
                double sx = 0, sy = 0, sxx = 0, sxy = 0;
                bool valid = true;
                for (std::int64_t j = from; j <= from + 2 * kFitFrames && valid; ++j) {
                    const double y = at(d + j);
                    valid = y >= 0.0;
                    sx += static_cast<double>(j);
                    sy += y;
                    sxx += static_cast<double>(j * j);
                    sxy += static_cast<double>(j) * y;
                }
                const double count = 2.0 * kFitFrames + 1.0;
                const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
                if (!valid || !(slope > 0.05 && slope <= kMaxPitch * 1.1)) {
                    continue;
                }
                const double line = (sy - slope * sx) / count;  // at j = 0
                const double cross = (clipFrame - line) / slope;
                if (std::fabs(cross) <= 1.0) {
                    return static_cast<double>(d) + cross;
                }
            }
        }
    }
    return -1.0;
}

void PrintStats(const char* name, const std::vector<double>& v, const char* tail) {
    if (v.empty()) {
        std::printf(" \"%s\": null%s", name, tail);
        return;
    }
    std::printf(" \"%s\": {\"p50\": %.3f, \"p99\": %.3f, \"max\": %.3f}%s", name,
                Percentile(v, 0.5), Percentile(v, 0.99), Percentile(v, 1.0), tail);
}

int Measure(const cli::Tool& tool, int argc, char** argv) {
    double seconds = 300.0;
    std::vector<float> pitches{1.0f};
    double stepSeconds = 4.0;
    int seekStorm = 0;
    double offsetMs = 0.0;
    int decodeDelayMs = 0;
    std::string clipPath;
    CLI::App app{
        "Plays a looping tone (or the audio file, streamed as the game streams songs) on\n"
        "the SDL audio device (set SDL_AUDIODRIVER=dummy to run without sound hardware)\n"
        "and prints, as JSON, how the position the game reads follows the device's\n"
        "consumed frames. With SDL_AUDIODRIVER=disk the clip is a ramp that encodes its own\n"
        "frames, and error_ms compares each reading with the frame heard at that moment."};
    // Above a day the per-callback records alone would need gigabytes.
    app.add_option("--seconds", seconds, "How long to measure (default 300)")
        ->check(cli::Finite(1.0, 86400.0));
    app.add_option("--pitch", pitches, "Playback pitch, or a list played in turn (0.8,0.9,1.0)")
        ->delimiter(',')
        ->check(cli::AboveZero(kMaxPitch));
    app.add_option("--step", stepSeconds, "Seconds each pitch of a list plays (default 4)")
        ->check(cli::Finite(0.05, 86400.0));
    app.add_option("--seek-storm", seekStorm, "Seeks to make, spread over the run")
        ->check(CLI::Range(0, 100000));
    app.add_option("--offset-ms", offsetMs, "The player's audio offset")
        ->check(cli::Finite(-500.0, 500.0));
    app.add_option("--decode-delay-ms", decodeDelayMs,
                   "Slows every read of the clip by this much, as a busy disk does")
        ->check(CLI::Range(0, 1000));
    app.add_option("--clip", clipPath, "An audio file to play instead of the tone");
    if (const auto exitCode = tool.Parse(app, argc, argv)) {
        return *exitCode;
    }

    // The disk driver writes what it is given to a file; read it back afterwards.
    const char* driverEnv = std::getenv("SDL_AUDIODRIVER");
    const bool disk = driverEnv != nullptr && std::strcmp(driverEnv, "disk") == 0;
    std::string writtenPath;
    bool ownWrittenFile = false;
    if (disk) {
        if (const char* path = std::getenv("SDL_DISKAUDIOFILE")) {
            writtenPath = path;
        } else {
            writtenPath = "/tmp/sprout-audioclock-" + std::to_string(getpid()) + ".raw";
            setenv("SDL_DISKAUDIOFILE", writtenPath.c_str(), 1);
            ownWrittenFile = true;
        }
    }
    const bool ramp = disk && clipPath.empty();
    const bool steady = pitches.size() == 1 && seekStorm == 0;

    // Declared before the device: the probe writes into it until the device is closed.
    Callbacks callbacks;
    std::vector<Reading> readings;
    std::vector<Seek> seeks;
    std::string driver;
    double rate = 0.0;
    int bufferFrames = 0;
    double latencyFrames = 0.0;
    double loopSeconds = 7.0;
    int clipRate = kClipRate;
    {
        std::string error;
        auto output = SdlAudioOutput::Open({}, error);
        if (output == nullptr) {
            return tool.BadInput(error);
        }
        driver = SDL_GetCurrentAudioDriver();
        rate = output->SampleRate();
        bufferFrames = output->BufferFrames();
        latencyFrames = output->LatencySeconds() * rate;
        output->SetOffsetSeconds(offsetMs / 1000.0);
        const auto expected =
            static_cast<std::size_t>(seconds * rate / output->BufferFrames() * 1.5) + 1000;
        callbacks.times.resize(expected);
        callbacks.frames.resize(expected);
        output->SetCallbackProbe(&Probe, &callbacks);

        engine::Runtime runtime;
        runtime.GetAudio().SetOutput(output.get());
        std::shared_ptr<engine::AudioClip> clip;
        if (clipPath.empty()) {
            const auto frames = static_cast<std::int64_t>(loopSeconds * kClipRate);
            clip = std::make_shared<engine::AudioClip>(
                ramp ? "ramp" : "tone", static_cast<float>(loopSeconds), 1, kClipRate);
            if (ramp) {
                clip->SetSource(std::make_shared<Ramp>(frames, decodeDelayMs));
            } else {
                clip->SetSource(std::make_shared<Tone>(frames, decodeDelayMs));
            }
        } else {
            platform::desktop::ClipReader::FileInfo info;
            if (!platform::desktop::ClipReader::Probe(clipPath, info)) {
                return tool.BadInput("cannot read audio file " + clipPath);
            }
            loopSeconds = static_cast<double>(info.frames) / info.sampleRate;
            clipRate = info.sampleRate;
            clip = std::make_shared<engine::AudioClip>("clip", static_cast<float>(loopSeconds),
                                                       info.channels, info.sampleRate);
            clip->SetFilePath(clipPath);
        }
        auto& source = runtime.CreateObject("Clip").AddComponent<engine::AudioSource>();
        source.SetClip(clip);
        source.SetLoop(true);
        source.SetPitch(pitches[0]);
        source.Play();

        readings.reserve(static_cast<std::size_t>(seconds * 70));
        seeks.reserve(static_cast<std::size_t>(seekStorm));
        std::mt19937 random(2024);
        std::uniform_real_distribution<double> seekTarget(0.5, loopSeconds - 0.5);
        std::size_t pitchIndex = 0;
        const double start = SdlAudioOutput::NowSeconds();
        double next = start;
        double previous = start;
        while (SdlAudioOutput::NowSeconds() - start < seconds && !cli::StopRequested()) {
            next += 1.0 / 60.0;
            std::this_thread::sleep_for(
                std::chrono::duration<double>(next - SdlAudioOutput::NowSeconds()));
            const double now = SdlAudioOutput::NowSeconds();
            const auto step = static_cast<std::size_t>((now - start) / stepSeconds);
            if (step % pitches.size() != pitchIndex) {
                pitchIndex = step % pitches.size();
                source.SetPitch(pitches[pitchIndex]);
            }
            Reading reading;
            // Seeks are spread over the run after the first second.
            const double seekAt =
                1.0 + static_cast<double>(seeks.size()) * (seconds - 1.5) / std::max(seekStorm, 1);
            if (static_cast<int>(seeks.size()) < seekStorm && now - start >= seekAt) {
                const double target = seekTarget(random);
                source.SetTime(static_cast<float>(target));
                reading.seek = static_cast<int>(seeks.size());
                seeks.push_back({static_cast<double>(static_cast<float>(target)), readings.size()});
            }
            runtime.Tick(static_cast<float>(now - previous));
            previous = now;
            reading.time = now;
            reading.position = source.Time();
            reading.clockHeard = output->HeardFramesAt(now);
            reading.pitch = pitches[pitchIndex];
            readings.push_back(reading);
        }
        source.Stop();
        runtime.GetAudio().SetOutput(nullptr);
    }
    if (cli::StopRequested()) {
        if (ownWrittenFile) {
            std::remove(writtenPath.c_str());
        }
        return cli::kOk;  // Run reports the stop; a cut run measures nothing
    }

    std::vector<float> written;
    if (disk) {
        if (FILE* f = std::fopen(writtenPath.c_str(), "rb")) {
            std::vector<float> buffer(1 << 16);
            std::size_t got = 0;
            while ((got = std::fread(buffer.data(), sizeof(float), buffer.size(), f)) > 0) {
                written.insert(written.end(), buffer.begin(),
                               buffer.begin() + static_cast<std::ptrdiff_t>(got));
            }
            std::fclose(f);
        }
        if (ownWrittenFile) {
            std::remove(writtenPath.c_str());
        }
    }

    // The device's clock: a straight line through the callbacks' (time, frames) pairs.
    const std::size_t n = callbacks.count.load(std::memory_order_acquire);
    if (n < 2) {
        return tool.BadInput("the audio device made " + std::to_string(n) + " callbacks");
    }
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
    std::vector<double> absCallback;
    for (std::size_t i = 0; i < n; ++i) {
        const double fit = intercept + slope * (callbacks.times[i] - t0);
        absCallback.push_back(
            std::fabs((static_cast<double>(callbacks.frames[i]) - fit) / rate * 1000.0));
    }

    // Loops, and steps back that are neither a loop nor a seek.
    int backwards = 0;
    int loops = 0;
    std::vector<double> unwrapped;
    {
        double unwrap = 0.0;
        double last = 0.0;
        for (const Reading& r : readings) {
            if (r.seek >= 0) {
                last = r.position;
            } else if (r.position < last - loopSeconds / 2) {
                unwrap += loopSeconds;
                ++loops;
            } else if (r.position < last) {
                ++backwards;
            }
            last = r.position;
            unwrapped.push_back(r.position + unwrap);
        }
    }

    // Residual of what the game read against the device clock (clip seconds → device time),
    // for one pitch without seeks. Two references: the frames the device had consumed at that
    // moment (straight between its callbacks), and the straight line through the whole run.
    std::vector<double> absResidual, absFit, absNaive;
    double drift = 0.0;
    const std::size_t skip = 60;  // the first second: the filter settles
    if (steady) {
        std::vector<double> residual, residualFit, naive;
        std::size_t k = 0;
        for (std::size_t i = skip; i < readings.size(); ++i) {
            const double consumed = ConsumedAt(callbacks, n, readings[i].time, k);
            if (consumed < 0) {
                continue;
            }
            const double fitted = intercept + slope * (readings[i].time - t0);
            const double heard = unwrapped[i] / static_cast<double>(pitches[0]);
            residual.push_back(heard - consumed / rate);
            residualFit.push_back(heard - fitted / rate);
            naive.push_back(static_cast<double>(callbacks.frames[k]) / rate - consumed / rate);
        }
        auto centre = [](std::vector<double>& v, std::vector<double>& absolute) {
            const double m = Percentile(v, 0.5);
            for (double& x : v) {
                x = (x - m) * 1000.0;
                absolute.push_back(std::fabs(x));
            }
        };
        centre(residual, absResidual);
        centre(residualFit, absFit);
        centre(naive, absNaive);
        // Drift: the mean residual of the last minute against the first.
        const std::size_t window = std::min<std::size_t>(residual.size() / 4, 3600);
        double first = 0, lastWindow = 0;
        for (std::size_t i = 0; i < window; ++i) {
            first += residual[i];
            lastWindow += residual[residual.size() - 1 - i];
        }
        drift = (lastWindow - first) / static_cast<double>(std::max<std::size_t>(window, 1));
    }

    // Against the written ramp: the device frame at which the audio passed the clip frame the
    // game read, against the frame heard then (consumed, less the latency and the offset). A
    // reading still at its start (nothing of it heard yet) or within a few milliseconds of the
    // loop point (where a resampler blurs the wrap) says nothing and is left out.
    std::vector<double> errorMs;  // signed: > 0 when the position runs ahead of the sound
    std::vector<double> seekErrorMs;
    std::vector<double> mappingErrorMs;
    std::vector<double> seekMappingErrorMs;
    int unmatched = 0;
    if (ramp && !written.empty()) {
        // SDL writes silence while the device is still paused after opening, before the first
        // callback; the written file is that much ahead of the frames the callbacks counted.
        const double lead = static_cast<double>(written.size() / 2) -
                            static_cast<double>(callbacks.frames[n - 1] + bufferFrames);
        const double offsetFrames = offsetMs / 1000.0 * rate - lead;
        const auto window = static_cast<std::int64_t>(rate);  // a second either way
        const double edge = 0.005 * clipRate;
        std::size_t k = 0;
        int seek = -1;
        double held = readings.empty() ? 0.0 : readings[0].position;
        bool moved = false;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const Reading& r = readings[i];
            if (r.seek >= 0) {
                seek = r.seek;
                held = r.position;
                moved = false;
            }
            const double consumed = ConsumedAt(callbacks, n, r.time, k);
            if (consumed < 0 || r.position == held || i < skip) {
                continue;
            }
            const double clipFrame = r.position * clipRate;
            if (clipFrame < edge || clipFrame > loopSeconds * clipRate - edge) {
                continue;
            }
            const double heard = consumed - latencyFrames - offsetFrames;
            if (heard + static_cast<double>(window) >= static_cast<double>(written.size() / 2)) {
                continue;  // the end of the run
            }
            const double found = FindHeard(written, clipFrame, heard, window);
            const double e = found < 0 ? 1000.0 : (found - heard) / rate * 1000.0;
            unmatched += found < 0 ? 1 : 0;
            errorMs.push_back(e);
            const double byClock = FindHeard(written, clipFrame, r.clockHeard + lead, window);
            const double mapping =
                byClock < 0 ? 1000.0 : std::fabs(byClock - r.clockHeard - lead) / rate * 1000.0;
            mappingErrorMs.push_back(mapping);
            if (seek >= 0 && !moved) {
                seekErrorMs.push_back(std::fabs(e));
                seekMappingErrorMs.push_back(mapping);
            }
            moved = true;
        }
    }
    std::vector<double> absError;
    for (double e : errorMs) {
        absError.push_back(std::fabs(e));
    }

    std::printf(
        "{\"driver\": \"%s\", \"clip\": \"%s\", \"loops\": %d, \"seconds\": %.1f, "
        "\"pitch\": [",
        driver.c_str(),
        ramp               ? "ramp"
        : clipPath.empty() ? "tone"
                           : clipPath.c_str(),
        loops, seconds);
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        std::printf("%s%.3f", i == 0 ? "" : ", ", static_cast<double>(pitches[i]));
    }
    std::printf(
        "], \"step_seconds\": %.2f, \"seeks\": %zu, \"offset_ms\": %.1f, \"sample_rate\": %d, "
        "\"buffer_frames\": %d, \"frames_read\": %zu, \"callbacks\": %zu,\n"
        " \"device_rate_fitted_hz\": %.3f,\n",
        pitches.size() > 1 ? stepSeconds : 0.0, seeks.size(), offsetMs, static_cast<int>(rate),
        bufferFrames, readings.size(), n, slope);
    PrintStats("callback_time_jitter_ms", absCallback, ",\n");
    PrintStats("position_vs_consumed_frames_ms", absResidual, ",\n");
    PrintStats("position_vs_fitted_clock_ms", absFit, ",\n");
    PrintStats("last_callback_only_ms", absNaive, ",\n");
    PrintStats("error_ms", absError, ",\n");
    PrintStats("seek_error_ms", seekErrorMs, ",\n");
    PrintStats("mapping_error_ms", mappingErrorMs, ",\n");
    PrintStats("seek_mapping_error_ms", seekMappingErrorMs, ",\n");
    if (errorMs.empty()) {
        std::printf(" \"offset_effective_ms\": null, ");
    } else {
        std::printf(" \"offset_effective_ms\": %.3f, ", offsetMs - Percentile(errorMs, 0.5));
    }
    if (steady) {
        std::printf("\"drift_ms_first_to_last_window\": %.4f, ", drift * 1000.0);
    }
    std::printf("\"readings_checked\": %zu, \"unmatched\": %d, \"backward_steps\": %d}\n",
                errorMs.size(), unmatched, backwards);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Tool tool("sprout-audioclock");
    return tool.Run([&] { return Measure(tool, argc, argv); });
}
