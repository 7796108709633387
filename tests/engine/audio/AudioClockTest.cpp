/*
 * Checks how playback time follows runtime frames and how volume reaches the audio output. The
 * clock tests tick by fixed steps and read the time back from the source, so they do not depend on
 * real time. The volume tests put VolumeLog in front of a headless output and read the product of
 * source volume and scale from its last field. One field serves all voices, so a test resets it
 * before asking whether a new call arrived.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

class AudioClockTest : public ::testing::Test {
protected:
    // source refers to an object owned by runtime, so runtime has to be declared, and with that
    // constructed, first. The sums in the tests rely on the clip lasting 1 s.
    AudioClockTest() : source(runtime.CreateObject("song").AddComponent<AudioSource>()) {
        source.SetClip(std::make_shared<AudioClip>("clip", 1.0f));
    }
    Runtime runtime;
    AudioSource& source;
};

TEST_F(AudioClockTest, ReadsZeroInTheFrameOfPlayThenAdvancesByDtTimesPitch) {
    source.SetPitch(1.5f);
    source.Play();
    EXPECT_EQ(source.Time(), 0.0f);
    EXPECT_TRUE(source.IsPlaying());
    runtime.Tick(0.1f);
    EXPECT_NEAR(source.Time(), 0.15f, 1e-6f);
}

TEST_F(AudioClockTest, LoopingWrapsAndOneShotStopsAtTheEnd) {
    source.SetLoop(true);
    source.Play();
    for (int i = 0; i < 6; ++i) {
        runtime.Tick(0.2f);
    }
    EXPECT_NEAR(source.Time(), 0.2f, 1e-5f);  // 1.2 s into a 1 s clip
    EXPECT_TRUE(source.IsPlaying());

    // Playback goes on from 0.2 s; five frames add 1 s and pass the end, which both stops and
    // rewinds the source.
    source.SetLoop(false);
    for (int i = 0; i < 5; ++i) {
        runtime.Tick(0.2f);
    }
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);
}

TEST_F(AudioClockTest, StopRewindsPauseHoldsAndSetTimeSeeks) {
    source.Play();
    runtime.Tick(0.3f);
    source.Pause();
    runtime.Tick(0.3f);
    EXPECT_NEAR(source.Time(), 0.3f, 1e-6f);
    source.UnPause();
    // Seeking replaces the held position: 0.5 + 0.1 gives 0.6, where going on from the pause would
    // give 0.4.
    source.SetTime(0.5f);
    runtime.Tick(0.1f);
    EXPECT_NEAR(source.Time(), 0.6f, 1e-6f);
    source.Stop();
    EXPECT_EQ(source.Time(), 0.0f);
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace

namespace {

// The headless clock, noting the volume each voice is given.
class VolumeLog final : public AudioOutput {
public:
    VoiceId CreateVoice() override { return _inner.CreateVoice(); }
    void DestroyVoice(VoiceId v) override { _inner.DestroyVoice(v); }
    void Play(VoiceId v, std::shared_ptr<AudioClip> clip, double from) override {
        _inner.Play(v, std::move(clip), from);
    }
    void Stop(VoiceId v) override { _inner.Stop(v); }
    void Pause(VoiceId v) override { _inner.Pause(v); }
    void Resume(VoiceId v) override { _inner.Resume(v); }
    void Seek(VoiceId v, double s) override { _inner.Seek(v, s); }
    void SetPitch(VoiceId v, float p) override { _inner.SetPitch(v, p); }
    void SetLoop(VoiceId v, bool l) override { _inner.SetLoop(v, l); }
    // Keeps the newest volume whichever voice it is for, and does not pass it on. The starting -1
    // cannot be confused with a volume used in these tests.
    void SetVolume(VoiceId, float volume) override { last = volume; }
    [[nodiscard]] double Position(VoiceId v) const override { return _inner.Position(v); }
    [[nodiscard]] bool IsPlaying(VoiceId v) const override { return _inner.IsPlaying(v); }
    void BeginFrame(float dt) override { _inner.BeginFrame(dt); }

    float last = -1.0f;

private:
    HeadlessAudioOutput _inner;
};

}  // namespace

TEST(AudioVolumeScale, EverySourcesVolumeReachesTheOutputScaled) {
    VolumeLog output;  // outlives the runtime's sources
    Runtime runtime;
    runtime.GetAudio().SetOutput(&output);
    runtime.GetAudio().SetVolumeScale(0.5f);
    {
        auto& source = runtime.CreateObject("song").AddComponent<AudioSource>();
        source.SetClip(std::make_shared<AudioClip>("clip", 1.0f));
        source.Play();
        EXPECT_EQ(output.last, 0.5f);
        // Source volume and scale multiply: 0.5 * 0.5 = 0.25.
        source.SetVolume(0.5f);
        EXPECT_EQ(output.last, 0.25f);
        EXPECT_EQ(source.Volume(), 0.5f);  // the source keeps its own volume
        runtime.GetAudio().SetVolumeScale(1.0f);
        EXPECT_EQ(output.last, 0.5f);  // at once, while it plays
    }
}

TEST(AudioVolumeScale, EachBusScalesOnlyItsOwnSources) {
    VolumeLog output;
    Runtime runtime;
    runtime.GetAudio().SetOutput(&output);
    auto& song = runtime.CreateObject("song").AddComponent<AudioSource>();
    auto& click = runtime.CreateObject("click").AddComponent<AudioSource>();
    click.SetBus(engine::AudioBus::Effects);
    for (AudioSource* source : {&song, &click}) {
        source->SetClip(std::make_shared<AudioClip>("clip", 1.0f));
        source->Play();
    }
    runtime.GetAudio().SetVolumeScale(engine::AudioBus::Effects, 0.25f);
    EXPECT_EQ(output.last, 0.25f);
    EXPECT_EQ(runtime.GetAudio().VolumeScale(), 1.0f);
    // Back to the marker, so the value expected next has to come from a new call.
    output.last = -1.0f;
    runtime.GetAudio().SetVolumeScale(engine::AudioBus::Music, 0.5f);
    EXPECT_EQ(output.last, 0.5f);  // the song's; the click was not touched
    runtime.Destroy(song.GetGameObject());
    // A zero-length frame runs after the destroy without adding playback time.
    runtime.Tick(0.0f);
    output.last = -1.0f;
    runtime.GetAudio().SetVolumeScale(engine::AudioBus::Music, 0.1f);
    EXPECT_EQ(output.last, -1.0f);  // a source gone is not reached
}
