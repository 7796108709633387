/*
 * Tests the preview controller and the spinning icon on their own, with no menu around them. The
 * fixture hangs an audio source below the controller, ticks a runtime in frames of 1/60 s and
 * records what the source was doing when the finish event was raised. An excerpt starts a quarter
 * into its clip and lasts four seconds. The tests check that its natural end is reported once,
 * that a replacement or a stop is not reported, and that unplayable audio gives a warning. The
 * icon test checks the direction and speed of the spin and the return to the resting angle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "ui/menu/SongPreviewController.h"
#include "ui/menu/SongPreviewIcon.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Warnings that say this, among others' words.
std::shared_ptr<engine::AudioClip> Clip(float seconds, std::string name = "song") {
    return std::make_shared<engine::AudioClip>(std::move(name), seconds);
}

// The song list's preview object with its audio player below it, on the headless clock.
class SongPreviewTest : public ::testing::Test {
protected:
    // The source is created on a child object before Initialize runs; without a player Initialize
    // logs a warning and previews stay silent, as a later test shows.
    void SetUp() override {
        engine::GameObject& object = runtime.CreateObject("Preview");
        preview = &object.AddComponent<ui::SongPreviewController>();
        source = &runtime.CreateObject("Source", &object.GetTransform())
                      .AddComponent<engine::AudioSource>();
        preview->Initialize();
        // Time and playing state are read inside the handler because the controller stops the
        // source right after raising the event, so a later read would miss them.
        finishes = preview->OnPreviewFinished.Connect([this] {
            ++finished;
            timeAtFinish = source->Time();
            playingAtFinish = source->IsPlaying();
        });
        runtime.Tick(kFrame);
    }

    // Frames until the excerpt ends (or the limit); the last source time read before the end.
    int FramesUntilFinished(int limit, float& lastTimeBefore) {
        // The count relies on finished being 0 at the call. The time is read before each tick, so
        // on return lastTimeBefore is the position one frame before the end, which lets a test
        // show that the end did not come early. A limit reached without an end gives -1.
        for (int i = 1; i <= limit; ++i) {
            lastTimeBefore = source->Time();
            runtime.Tick(kFrame);
            if (finished > 0) {
                return i;
            }
        }
        return -1;
    }

    engine::Runtime runtime;
    ui::SongPreviewController* preview = nullptr;
    engine::AudioSource* source = nullptr;
    // Declared after the runtime, so it is destroyed first and the handler is gone before the
    // objects it reads.
    engine::ScopedConnection finishes;
    int finished = 0;
    float timeAtFinish = -1.0f;
    bool playingAtFinish = false;
};

TEST_F(SongPreviewTest, PlaysFourSecondsFromAQuarterOfTheClipAndReportsTheEndOnce) {
    preview->PlayNewPreview(Clip(200.0f));
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 50.0f);
    EXPECT_FLOAT_EQ(preview->_finishTime, 54.0f);

    float before = 0.0f;
    const int frames = FramesUntilFinished(400, before);
    ASSERT_GT(frames, 0) << "the excerpt never ended";
    // Four seconds are 240 frames; one and a half frames of slack cover the rounding of the summed
    // frame times.
    EXPECT_NEAR(frames * kFrame, 4.0f, 1.5f * kFrame);
    // Raised in the first frame whose position is 54 s or more, the audio still on at the raise
    // and stopped in the same step.
    EXPECT_LT(before, 54.0f);
    EXPECT_GE(timeAtFinish, 54.0f);
    EXPECT_TRUE(playingAtFinish);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(preview->IsPlaying());

    // Two more seconds, to catch an end that is reported again on later frames.
    for (int i = 0; i < 120; ++i) {
        runtime.Tick(kFrame);
    }
    EXPECT_EQ(finished, 1);
}

TEST_F(SongPreviewTest, ANewExcerptOrAStopEndsThePlayingOneWithoutReportingIt) {
    const auto first = Clip(200.0f, "first");
    const auto second = Clip(40.0f, "second");
    struct Case {
        const char* what;
        std::shared_ptr<engine::AudioClip> next;  // none: StopPreview
        float expectedTime;
    };
    const std::vector<Case> cases = {
        {"another song", second, 10.0f},
        {"the same song again, from the excerpt's start", first, 50.0f},
        {"a stop", nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        finished = 0;
        preview->PlayNewPreview(first);
        // 120 frames bring the first excerpt to about 52 s, halfway, so it still has two seconds
        // to run when it is cut off.
        for (int i = 0; i < 120; ++i) {
            runtime.Tick(kFrame);
        }
        if (c.next != nullptr) {
            preview->PlayNewPreview(c.next);
            EXPECT_EQ(source->Clip(), c.next);
            EXPECT_TRUE(source->IsPlaying());
        } else {
            preview->StopPreview();
            EXPECT_FALSE(source->IsPlaying());
        }
        EXPECT_FLOAT_EQ(source->Time(), c.expectedTime);
        EXPECT_EQ(finished, 0);
        // The first excerpt's end time passes without a word; only the new one reports.
        for (int i = 0; i < 300; ++i) {
            runtime.Tick(kFrame);
        }
        // The 300 frames are five seconds: enough for a new four-second excerpt to end, and well
        // past the moment the first would have ended. If the first end time were still active, the
        // count would be too high, or 1 after a stop.
        EXPECT_EQ(finished, c.next != nullptr ? 1 : 0);
    }
}

TEST_F(SongPreviewTest, AClipThatFallsSilentBeforeItsEndTimeEndsItsExcerpt) {
    // 3 s: from 0.75 s the clip ends at 3 s, before the end time of 4.75 s.
    preview->PlayNewPreview(Clip(3.0f));
    float before = 0.0f;
    const int frames = FramesUntilFinished(400, before);
    ASSERT_GT(frames, 0) << "a short clip left the preview playing silence";
    // The sound lasts 3 - 0.75 = 2.25 s, or 135 frames, while waiting for the end time would take
    // 240.
    EXPECT_NEAR(frames * kFrame, 2.25f, 2.0f * kFrame);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SongPreviewTest, AudioThatCannotPlayIsOneWarningAndNoExcerpt) {
    struct Case {
        const char* what;
        std::shared_ptr<engine::AudioClip> clip;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"no clip", nullptr, "has no audio clip"},
        {"no length", Clip(0.0f, "empty"), "'empty' has no length"},
        {"a length that is not a number", Clip(std::numeric_limits<float>::quiet_NaN(), "nan"),
         "'nan' has no length"},
        {"a negative length", Clip(-5.0f, "negative"), "'negative' has no length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good excerpt plays first, so each case also shows that a refused clip silences what
        // was playing. The log capture starts after it and sees only the refused call.
        preview->PlayNewPreview(Clip(200.0f));
        engine::LogCapture log;
        preview->PlayNewPreview(c.clip);
        EXPECT_EQ(log.WarningsSaying(c.warning), 1);
        EXPECT_FALSE(source->IsPlaying());  // and the excerpt before it was stopped
        EXPECT_FALSE(preview->IsPlaying());
        for (int i = 0; i < 300; ++i) {
            runtime.Tick(kFrame);
        }
        // The counter is not reset between cases, so it has to stay 0 through the whole loop,
        // including the time in which the cut-off excerpts would have ended.
        EXPECT_EQ(finished, 0);
    }
}

TEST(SongPreviewWithoutPlayer, SaysHowToMendItAndStaysSilent) {
    engine::Runtime runtime;
    engine::LogCapture log;
    auto& preview = runtime.CreateObject("Song list").AddComponent<ui::SongPreviewController>();
    preview.Initialize();
    EXPECT_EQ(log.WarningsSaying("'Song list' has no audio player: put an AudioSource"), 1);
    // With no player, both playing and stopping must be harmless calls; reaching the end of the
    // test is part of the check.
    preview.PlayNewPreview(Clip(200.0f));
    runtime.Tick(kFrame);
    EXPECT_FALSE(preview.IsPlaying());
    preview.StopPreview();
}

TEST(SongPreviewIcon, SpinsClockwiseAtItsSpeedAndReturnsExactlyToItsRestingAngle) {
    struct Case {
        float speed;
        float restingZ;
    };
    // A resting angle other than 0 shows that the icon returns to where it was, not to zero, and a
    // speed of 0 shows that it may stand still while active.
    for (const Case c : {Case{90.0f, 0.0f}, Case{90.0f, 30.0f}, Case{0.0f, 30.0f}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", resting " << c.restingZ);
        engine::Runtime runtime;
        engine::GameObject& object = runtime.CreateObject("Icon");
        object.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, c.restingZ});
        auto& icon = object.AddComponent<ui::SongPreviewIcon>();
        icon._speed = c.speed;
        const engine::Quaternion resting = object.GetTransform().Rotation();

        icon.Activate();
        for (int i = 0; i < 30; ++i) {  // half a second
            runtime.Tick(kFrame);
        }
        // The angle may be read back in another turn, so remainder folds the difference into -180
        // to 180. Resting at 30 and turned by -45, the icon may read 345: 345 - 30 = 315, which
        // folds to -45. Clockwise is therefore negative.
        const float turned =
            std::remainder(object.GetTransform().EulerAngles().z - c.restingZ, 360.0f);
        EXPECT_NEAR(turned, -0.5f * c.speed, 1e-2f);

        // Ten seconds at 90 degrees per second add 900 degrees, so any error that builds up over
        // the turns would show in the tight comparison below.
        for (int i = 0; i < 600; ++i) {  // many turns
            runtime.Tick(kFrame);
        }
        icon.Deactivate();
        const engine::Quaternion back = object.GetTransform().Rotation();
        // Rotations are compared part by part, which avoids the ambiguity of angles that differ by
        // whole turns.
        EXPECT_NEAR(back.x, resting.x, 1e-6f);
        EXPECT_NEAR(back.y, resting.y, 1e-6f);
        EXPECT_NEAR(back.z, resting.z, 1e-6f);
        EXPECT_NEAR(back.w, resting.w, 1e-6f);
        runtime.Tick(kFrame);  // and it stays there
        EXPECT_NEAR(object.GetTransform().Rotation().z, resting.z, 1e-6f);
    }
}

}  // namespace
