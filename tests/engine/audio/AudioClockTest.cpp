#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

class AudioClockTest : public ::testing::Test {
protected:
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
    source.SetTime(0.5f);
    runtime.Tick(0.1f);
    EXPECT_NEAR(source.Time(), 0.6f, 1e-6f);
    source.Stop();
    EXPECT_EQ(source.Time(), 0.0f);
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
