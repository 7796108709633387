#include "platform/desktop/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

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
