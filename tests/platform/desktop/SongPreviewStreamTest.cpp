// Song previews on the real sound device code (SDL's dummy driver): streamed from where the
// excerpt starts, and a file that cannot be read ends its excerpt with one warning.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "platform/desktop/SdlAudioOutput.h"
#include "ui/menu/SongPreviewController.h"

namespace {

using platform::desktop::SdlAudioOutput;

// Warnings that say this, among others' words.
// Silence of any length, read on demand as a file would be.
class Silence final : public engine::PcmSource {
public:
    explicit Silence(std::int64_t frames) : _frames(frames) {}
    [[nodiscard]] std::int64_t FrameCount() const override { return _frames; }
    [[nodiscard]] int Channels() const override { return 2; }
    [[nodiscard]] int SampleRate() const override { return 44100; }
    // Clamps to what is left, so a start at or past the end gives 0 and writes nothing. With
    // 158,760,000 frames, asking for 4096 at 158,759,000 returns 1000. Each frame is two
    // interleaved floats, hence n * 2.
    std::int64_t Read(std::int64_t start, float* out, std::int64_t frames) override {
        const std::int64_t n = std::max<std::int64_t>(0, std::min(frames, _frames - start));
        std::fill(out, out + n * 2, 0.0f);
        return n;
    }

private:
    std::int64_t _frames;
};

class SongPreviewStream : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Open, since SDL picks its driver when audio starts; the 1 replaces a
        // value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        output = SdlAudioOutput::Open({}, error);
        ASSERT_NE(output, nullptr) << error;
        runtime = std::make_unique<engine::Runtime>();
        runtime->GetAudio().SetOutput(output.get());
        engine::GameObject& object = runtime->CreateObject("Preview");
        preview = &object.AddComponent<ui::SongPreviewController>();
        // The controller is never handed this source. The tests rely on it playing through the one
        // on its child object, so that exists before Initialize.
        source = &runtime->CreateObject("Source", &object.GetTransform())
                      .AddComponent<engine::AudioSource>();
        preview->Initialize();
        finishes = preview->OnPreviewFinished.Connect([this] { ++finished; });
    }
    // The runtime was given a raw pointer to the output, so it goes first, while the output still
    // lives.
    void TearDown() override { runtime.reset(); }

    // Real-time frames of about 5 ms for up to `seconds`, until `done` holds.
    template <typename F>
    void RunUntil(double seconds, F done) {
        // The deadline is wall-clock time because the device consumes audio in real time, while
        // each Tick advances a fixed 5 ms however long the sleep took. Running out of time is
        // silent, so callers check the outcome themselves.
        const double end = SdlAudioOutput::NowSeconds() + seconds;
        while (SdlAudioOutput::NowSeconds() < end && !done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runtime->Tick(0.005f);
        }
    }

    std::unique_ptr<SdlAudioOutput> output;
    std::unique_ptr<engine::Runtime> runtime;
    ui::SongPreviewController* preview = nullptr;
    engine::AudioSource* source = nullptr;
    engine::ScopedConnection finishes;
    int finished = 0;
};

TEST_F(SongPreviewStream, AnHourLongClipPlaysFromItsQuarterAndMovesOn) {
    auto clip = std::make_shared<engine::AudioClip>("long", 3600.0f, 2, 44100);
    // Held in memory as stereo floats, this hour would take about 1.27 GB; the source makes only
    // the frames asked for.
    clip->SetSource(std::make_shared<Silence>(std::int64_t{3600} * 44100));
    preview->PlayNewPreview(clip);
    // A quarter of 3600 s, already set before the first Tick.
    EXPECT_FLOAT_EQ(source->Time(), 900.0f);
    RunUntil(2.0, [&] { return source->Time() > 900.2f; });
    EXPECT_GT(source->Time(), 900.2f);
    // The run lasts about 2 s at most, so a later time would mean the position jumped ahead of
    // real playback.
    EXPECT_LT(source->Time(), 904.0f);
    EXPECT_EQ(finished, 0);
    preview->StopPreview();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SongPreviewStream, AFileThatCannotBeReadIsOneWarningAndEndsTheExcerpt) {
    const std::string damaged =
        ::testing::TempDir() + "preview-damaged-" + std::to_string(::getpid()) + ".ogg";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the clip is read. They begin with Ogg's page marker, but no valid page follows.
    std::ofstream(damaged) << "OggS but not really";
    for (const std::string& path : {std::string("/nonexistent/song.ogg"), damaged}) {
        SCOPED_TRACE(path);
        finished = 0;
        // A fresh capture for each path keeps the first file's warning out of the second's count.
        engine::LogCapture log;
        auto clip = std::make_shared<engine::AudioClip>("broken", 180.0f, 2, 44100);
        clip->SetFilePath(path);
        preview->PlayNewPreview(clip);
        RunUntil(3.0, [&] { return finished > 0; });
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(log.WarningsSaying("cannot read audio file " + path), 1);
    }
    std::remove(damaged.c_str());
}

}  // namespace
