#include "platform/desktop/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "platform/desktop/ClipReader.h"

namespace {
// Several test runs may share the machine: each run writes its own file.
std::string UniqueTempFile(const char* stem) {
    return ::testing::TempDir() + stem + "-" + std::to_string(::getpid()) + ".raw";
}
}  // namespace

using platform::desktop::SdlAudioOutput;

namespace {

class Ramp final : public engine::PcmSource {
public:
    explicit Ramp(std::int64_t frames) : _frames(frames) {}
    [[nodiscard]] std::int64_t FrameCount() const override { return _frames; }
    [[nodiscard]] int Channels() const override { return 1; }
    [[nodiscard]] int SampleRate() const override { return 44100; }
    std::int64_t Read(std::int64_t start, float* out, std::int64_t frames) override {
        const std::int64_t n = std::max<std::int64_t>(0, std::min(frames, _frames - start));
        for (std::int64_t i = 0; i < n; ++i) {
            out[i] = static_cast<float>(start + i) / static_cast<float>(_frames) * 0.1f;
        }
        return n;
    }

private:
    std::int64_t _frames;
};

// The real device code on SDL's dummy driver, which consumes frames in real time with no
// sound hardware: what the game reads while a clip plays, loops, pauses and ends.
class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        output = SdlAudioOutput::Open({}, error);
        ASSERT_NE(output, nullptr) << error;
        runtime = std::make_unique<engine::Runtime>();
        runtime->GetAudio().SetOutput(output.get());
        source = &runtime->CreateObject("music").AddComponent<engine::AudioSource>();
    }
    void TearDown() override { runtime.reset(); }

    std::shared_ptr<engine::AudioClip> Clip(double seconds) {
        const auto frames = static_cast<std::int64_t>(seconds * 44100);
        auto clip =
            std::make_shared<engine::AudioClip>("ramp", static_cast<float>(seconds), 1, 44100);
        clip->SetSource(std::make_shared<Ramp>(frames));
        return clip;
    }
    // Real-time frames of about 5 ms for `seconds`, calling `each` after every frame.
    template <typename F>
    void RunFor(double seconds, F each) {
        const double end = SdlAudioOutput::NowSeconds() + seconds;
        while (SdlAudioOutput::NowSeconds() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runtime->Tick(0.005f);
            each();
        }
    }

    std::unique_ptr<SdlAudioOutput> output;
    std::unique_ptr<engine::Runtime> runtime;
    engine::AudioSource* source = nullptr;
};

}  // namespace

TEST_F(SdlAudio, LoopingPositionStartsAtZeroMovesForwardAndWraps) {
    constexpr double kLength = 0.25;
    source->SetClip(Clip(kLength));
    source->SetLoop(true);
    source->Play();
    EXPECT_EQ(source->Time(), 0.0f);  // the frame of the play reads exactly its start
    float last = 0.0f;
    int wraps = 0;
    int backwards = 0;
    RunFor(0.8, [&] {
        const float t = source->Time();
        EXPECT_GE(t, 0.0f);
        EXPECT_LT(t, kLength);
        if (t < last - kLength / 2) {
            ++wraps;
        } else if (t < last) {
            ++backwards;
        }
        last = t;
    });
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GE(wraps, 1);
    EXPECT_EQ(backwards, 0);
}

TEST_F(SdlAudio, PauseFreezesWhatIsHeardSeekReadsAtOnceAndAnUnloopedClipEndsAtZero) {
    source->SetClip(Clip(0.4));
    source->Play();
    RunFor(0.15, [] {});
    source->Pause();
    const float paused = source->Time();
    EXPECT_GT(paused, 0.0f);
    RunFor(0.1, [&] { EXPECT_EQ(source->Time(), paused); });
    source->UnPause();
    RunFor(0.05, [&] { EXPECT_GE(source->Time(), paused); });

    source->SetTime(0.3f);
    EXPECT_FLOAT_EQ(source->Time(), 0.3f);
    bool ended = false;
    RunFor(0.5, [&] { ended = ended || !source->IsPlaying(); });
    EXPECT_TRUE(ended);
    EXPECT_EQ(source->Time(), 0.0f);
}

namespace {

std::string BuiltSong() {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    return build != nullptr ? std::string(build) + "/content/first_sprout.ogg" : "";
}

std::shared_ptr<engine::AudioClip> FileClip(const std::string& path) {
    auto clip = std::make_shared<engine::AudioClip>("song", 60.0f, 2, 44100);
    clip->SetFilePath(path);
    return clip;
}

}  // namespace

TEST_F(SdlAudio, PitchMovesThePositionThatMuchFasterThanTheDeviceAndTheOffsetReadsEarlier) {
    ASSERT_NE(BuiltSong(), "") << "run through ctest";
    source->SetClip(FileClip(BuiltSong()));
    source->SetPitch(1.5f);
    source->Play();
    RunFor(0.3, [] {});
    const double heard0 = output->HeardFramesAt(SdlAudioOutput::NowSeconds());
    const float position0 = source->Time();
    RunFor(0.6, [] {});
    const double heard1 = output->HeardFramesAt(SdlAudioOutput::NowSeconds());
    const float position1 = source->Time();
    ASSERT_GT(position0, 0.0f);
    const double deviceSeconds = (heard1 - heard0) / output->SampleRate();
    EXPECT_NEAR((position1 - position0) / deviceSeconds, 1.5, 0.1);

    const double now = SdlAudioOutput::NowSeconds();
    const double before = output->HeardFramesAt(now);
    output->SetOffsetSeconds(0.05);
    EXPECT_NEAR(before - output->HeardFramesAt(now), 0.05 * output->SampleRate(), 1e-6);
}

// SDL's disk driver writes what the callback mixed to a file: the song's own samples, decoded
// and streamed from its file.
TEST(SdlAudioDisk, TheDeviceGetsTheSongsDecodedSamples) {
    ASSERT_NE(BuiltSong(), "") << "run through ctest";
    const std::string raw = UniqueTempFile("sprout-disk-audio");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    {
        std::string error;
        auto output = SdlAudioOutput::Open({}, error);
        ASSERT_NE(output, nullptr) << error;
        engine::Runtime runtime;
        runtime.GetAudio().SetOutput(output.get());
        auto& source = runtime.CreateObject("music").AddComponent<engine::AudioSource>();
        source.SetClip(FileClip(BuiltSong()));
        source.Play();
        const double end = SdlAudioOutput::NowSeconds() + 0.5;
        while (SdlAudioOutput::NowSeconds() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runtime.Tick(0.005f);
        }
        runtime.GetAudio().SetOutput(nullptr);
    }
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<float> mixed;
    if (FILE* f = std::fopen(raw.c_str(), "rb")) {
        float buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, sizeof(float), 4096, f)) > 0) {
            mixed.insert(mixed.end(), buffer, buffer + n);
        }
        std::fclose(f);
    }
    std::remove(raw.c_str());
    platform::desktop::ClipReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(*FileClip(BuiltSong()), error)) << error;
    std::vector<float> decoded(2 * 44100);
    ASSERT_EQ(reader.Read(decoded.data(), 44100), 44100);

    // The song starts where the device's silence ends; from there it is the file, sample for
    // sample (no resampling at pitch 1 and the file's own rate).
    std::size_t start = 0;
    while (start < mixed.size() && mixed[start] == 0.0f) {
        ++start;
    }
    std::size_t first = 0;
    while (first < decoded.size() && decoded[first] == 0.0f) {
        ++first;
    }
    start -= start % 2;
    first -= first % 2;
    const std::size_t n = 2 * 8192;
    ASSERT_GE(mixed.size(), start + n) << "the device played too little";
    ASSERT_GE(decoded.size(), first + n);
    float worst = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        worst = std::max(worst, std::fabs(mixed[start + i] - decoded[first + i]));
    }
    EXPECT_LT(worst, 1e-5f);
}

TEST_F(SdlAudio, AStoppedDeviceHoldsThePositionAndGoesOnFromThere) {
    source->SetClip(Clip(2.0));
    source->Play();
    RunFor(0.2, [] {});
    output->SetDevicePaused(true);
    RunFor(0.05, [] {});  // the callback in flight ends
    const float held = source->Time();
    EXPECT_GT(held, 0.0f);
    RunFor(0.3, [&] {
        // At most half a buffer past the last callback, then still.
        EXPECT_LE(source->Time(), held + 0.5f * 512.0f / 44100.0f + 1e-4f);
        EXPECT_GE(source->Time(), held);
    });
    const float stopped = source->Time();
    output->SetDevicePaused(false);
    RunFor(0.3, [] {});
    EXPECT_GT(source->Time(), stopped + 0.15f);
    EXPECT_LT(source->Time(), stopped + 0.45f);
}

namespace {

// Every sample is its own clip frame, so the written audio says which frame was played, at
// any pitch (a resampler keeps a ramp a ramp, to a few frames).
constexpr double kRampBase = 1.0 / 64.0;
constexpr double kRampStep = 1.0 / 4194304.0;

double RampFrame(float sample) {
    return sample < kRampBase / 2 ? -1.0 : (static_cast<double>(sample) - kRampBase) / kRampStep;
}

// A ramp clip that may read slowly (a busy disk) or stop reading part way (a damaged file).
class FrameRamp final : public engine::PcmSource {
public:
    FrameRamp(std::int64_t frames, int delayMs = 0, std::int64_t readable = -1)
        : _frames(frames), _delayMs(delayMs), _readable(readable < 0 ? frames : readable) {}
    [[nodiscard]] std::int64_t FrameCount() const override { return _frames; }
    [[nodiscard]] int Channels() const override { return 1; }
    [[nodiscard]] int SampleRate() const override { return 44100; }
    std::int64_t Read(std::int64_t start, float* out, std::int64_t frames) override {
        if (_delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(_delayMs));
        }
        const std::int64_t n = std::max<std::int64_t>(0, std::min(frames, _readable - start));
        for (std::int64_t i = 0; i < n; ++i) {
            out[i] = static_cast<float>(kRampBase + static_cast<double>(start + i) * kRampStep);
        }
        return n;
    }

private:
    std::int64_t _frames;
    int _delayMs;
    std::int64_t _readable;
};

std::shared_ptr<engine::AudioClip> RampClip(double seconds, int delayMs = 0,
                                            double readableSeconds = -1.0) {
    const auto frames = static_cast<std::int64_t>(seconds * 44100);
    const auto readable =
        readableSeconds < 0 ? -1 : static_cast<std::int64_t>(readableSeconds * 44100);
    auto clip =
        std::make_shared<engine::AudioClip>("frame ramp", static_cast<float>(seconds), 1, 44100);
    clip->SetSource(std::make_shared<FrameRamp>(frames, delayMs, readable));
    return clip;
}

// The game's side of a frame loop on the output alone, in frames of about 5 ms.
template <typename F>
void Frames(SdlAudioOutput& output, double seconds, F each) {
    const double end = SdlAudioOutput::NowSeconds() + seconds;
    while (SdlAudioOutput::NowSeconds() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        output.BeginFrame(0.005f);
        each();
    }
}

struct CallbackCount {
    std::atomic<std::int64_t> frames{0};
    std::atomic<int> calls{0};
};

void CountCallback(void* context, double, std::int64_t framesBefore, int frames) {
    auto* count = static_cast<CallbackCount*>(context);
    count->frames.store(framesBefore + frames);
    count->calls.fetch_add(1);
}

std::unique_ptr<SdlAudioOutput> OpenDummy(const SdlAudioOutput::Options& options = {}) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto output = SdlAudioOutput::Open(options, error);
    EXPECT_NE(output, nullptr) << error;
    return output;
}

}  // namespace

// What the callbacks booked for each device frame against what the disk driver wrote there,
// through pitch steps that come back to exactly 1 (0.8 + 0.1 + 0.1) and go up and down: the
// resampler keeps the input it holds, and each callback is booked at the rate it played.
TEST(SdlAudioDisk, ThePositionOfEveryFrameIsTheFrameWrittenThroughPitchSteps) {
    const std::string raw = UniqueTempFile("sprout-disk-pitch");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    CallbackCount count;
    std::vector<std::pair<double, double>> booked;  // device frame, clip frame
    {
        std::string error;
        auto output = SdlAudioOutput::Open({}, error);
        ASSERT_NE(output, nullptr) << error;
        output->SetCallbackProbe(&CountCallback, &count);
        const auto voice = output->CreateVoice();
        const float start = 0.8f;
        output->SetPitch(voice, start);
        output->Play(voice, RampClip(20.0), 0.0);
        for (const float pitch :
             {start, start + 0.1f, start + 0.1f + 0.1f, 1.2f, 1.0f, 0.9f, 1.0f, 1.1f, 1.2f}) {
            output->SetPitch(voice, pitch);
            Frames(*output, 0.12, [] {});
        }
        const double heard = output->HeardFramesAt(SdlAudioOutput::NowSeconds());
        for (double d = 0; d < heard; d += 7.0) {
            booked.emplace_back(d, output->PositionAtHeardFrames(voice, d) * 44100.0);
        }
        output->SetCallbackProbe(nullptr, nullptr);
    }
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<float> written;
    if (FILE* f = std::fopen(raw.c_str(), "rb")) {
        float buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, sizeof(float), 4096, f)) > 0) {
            written.insert(written.end(), buffer, buffer + n);
        }
        std::fclose(f);
    }
    std::remove(raw.c_str());
    // SDL writes silence while the device is still paused after opening.
    const auto lead = static_cast<std::int64_t>(written.size() / 2) - count.frames.load();
    ASSERT_GE(lead, 0);
    int checked = 0;
    double worst = 0.0;
    double firstSound = -1.0;
    for (const auto& [device, clipFrame] : booked) {
        const auto index = static_cast<std::size_t>(device) + static_cast<std::size_t>(lead);
        const double heard = index * 2 < written.size() ? RampFrame(written[index * 2]) : -1.0;
        if (heard < 0.0) {
            continue;
        }
        if (firstSound < 0.0) {
            firstSound = device;
        }
        if (device < firstSound + 64) {
            continue;  // a resampler starts from silence
        }
        worst = std::max(worst, std::fabs(clipFrame - heard));
        ++checked;
    }
    EXPECT_GT(checked, 44100 / 7 / 2) << "too little was played";
    EXPECT_LT(worst, 12.0) << "clip frames between what was booked and what was played";
}

// The position the game reads with the player's offset against the one without, a moment
// apart: the offset's own length, far back (a long history) or ahead (along the current rate).
TEST(SdlAudioOffset, AnyAcceptedOffsetShiftsThePositionByItsLength) {
    for (const double offset : {0.2, SdlAudioOutput::kMaxOffsetSeconds - 0.02, -0.2,
                                -SdlAudioOutput::kMaxOffsetSeconds}) {
        SCOPED_TRACE(offset);
        auto output = OpenDummy();
        ASSERT_NE(output, nullptr);
        const auto voice = output->CreateVoice();
        constexpr float kPitch = 1.25f;
        output->SetPitch(voice, kPitch);
        output->SetLoop(voice, true);
        // The reading never goes back, so the one further behind is taken first.
        const double first = offset > 0 ? offset : 0.0;
        const double second = offset > 0 ? 0.0 : offset;
        output->SetOffsetSeconds(first);
        output->Play(voice, RampClip(5.0), 0.0);
        Frames(*output, std::fabs(offset) + 0.25, [] {});
        const double behind = output->Position(voice);
        output->SetOffsetSeconds(second);
        output->BeginFrame(0.0f);
        const double ahead = output->Position(voice);
        EXPECT_NEAR(ahead - behind, std::fabs(offset) * kPitch, 0.001 * kPitch);
    }
}

// A decoder slowed down as by a busy disk, and each seek made while it is still reading for
// the one before: once the sound is heard the position carries on from the target, never from
// frames read for an older request.
TEST(SdlAudioSeek, ThePositionRightAfterEachSeekIsItsTargetWhileTheDecoderIsSlow) {
    auto output = OpenDummy();
    ASSERT_NE(output, nullptr);
    const auto voice = output->CreateVoice();
    output->SetLoop(voice, true);
    output->Play(voice, RampClip(8.0, 6), 0.0);
    Frames(*output, 0.2, [] {});
    std::mt19937 random(11);
    std::uniform_real_distribution<double> targets(0.5, 7.0);
    int heard = 0;
    for (int i = 0; i < 40; ++i) {
        const double target = targets(random);
        output->Seek(voice, target);
        output->BeginFrame(0.0f);
        EXPECT_DOUBLE_EQ(output->Position(voice), target);
        double moved = target;
        const double give_up = SdlAudioOutput::NowSeconds() + 0.4;
        while (moved == target && SdlAudioOutput::NowSeconds() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            output->BeginFrame(0.002f);
            moved = output->Position(voice);
        }
        if (moved != target) {
            ++heard;
            // A microsecond is rounding of the frame-to-seconds conversion, not a step back.
            EXPECT_GE(moved, target - 1e-6) << "seek " << i;
            EXPECT_LT(moved, target + 0.03) << "seek " << i;
        }
    }
    EXPECT_GT(heard, 30);
}

namespace {

// Records the thread of every line; a failed clip's warning must come from the game thread.
class ThreadSink final : public engine::LogSink {
public:
    void Write(engine::LogLevel level, std::string_view line) override {
        std::lock_guard lock(_mutex);
        if (level == engine::LogLevel::Warning) {
            warnings.emplace_back(std::string(line), std::this_thread::get_id());
        }
    }
    std::vector<std::pair<std::string, std::thread::id>> Warnings() {
        std::lock_guard lock(_mutex);
        return warnings;
    }

private:
    std::mutex _mutex;
    std::vector<std::pair<std::string, std::thread::id>> warnings;
};

}  // namespace

// A clip that cannot be opened, and a looping clip whose reads stop part way: each ends (the
// position back at 0) instead of playing silence or looping at a length the position does not
// know, and the game thread says why, once for the clip however often it is played.
TEST(SdlAudioFailure, AnUnreadableClipEndsAndIsReportedOnceFromTheGameThread) {
    auto missing = std::make_shared<engine::AudioClip>("missing", 3.0f, 2, 44100);
    missing->SetFilePath("/nonexistent/sprout-missing-song.ogg");
    struct Case {
        const char* name;
        std::shared_ptr<engine::AudioClip> clip;
        const char* warning;
        double readableSeconds;
    } cases[] = {
        {"missing file", missing, "cannot read audio file /nonexistent/sprout-missing-song.ogg",
         0.0},
        {"damaged", RampClip(2.0, 0, 0.3), "audio clip frame ramp could not be read past 0.30 s",
         0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadSink sink;
        engine::LogSink* previous = engine::Log::SetSink(&sink);
        {
            auto output = OpenDummy();
            ASSERT_NE(output, nullptr);
            const auto voice = output->CreateVoice();
            output->SetLoop(voice, true);
            for (int play = 0; play < 2; ++play) {
                output->Play(voice, c.clip, 0.0);
                double latest = 0.0;
                Frames(*output, c.readableSeconds + 0.25,
                       [&] { latest = std::max(latest, output->Position(voice)); });
                EXPECT_FALSE(output->IsPlaying(voice));
                EXPECT_EQ(output->Position(voice), 0.0);
                EXPECT_LE(latest, c.readableSeconds + 0.001);
            }
        }
        engine::Log::SetSink(previous);
        const auto warnings = sink.Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].first.rfind(c.warning, 0), 0u) << warnings[0].first;
        EXPECT_EQ(warnings[0].second, std::this_thread::get_id());
    }
}

TEST(SdlAudioProbe, OnceTheProbeIsClearedNoCallbackWritesToItsContext) {
    auto output = OpenDummy();
    ASSERT_NE(output, nullptr);
    auto count = std::make_unique<CallbackCount>();
    output->SetCallbackProbe(&CountCallback, count.get());
    Frames(*output, 0.1, [] {});
    output->SetCallbackProbe(nullptr, nullptr);
    const int calls = count->calls.load();
    EXPECT_GT(calls, 0);
    count.reset();  // a callback still using it would write into freed memory
    Frames(*output, 0.05, [] {});
}
