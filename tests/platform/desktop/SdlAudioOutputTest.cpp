#include "platform/desktop/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "platform/desktop/ClipReader.h"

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
    const std::string raw = ::testing::TempDir() + "sprout-disk-audio.raw";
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
