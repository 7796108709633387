/*
 * Tests a two-second countdown made of a timer, which steps once per frame, and a controller,
 * which turns the time left into a picture's fill and reports the end. The fixture puts both on
 * one object, records each time value and notes the frame numbers of the last step and of the
 * finish. Starting and resuming take their first step inside the call, so the expected step counts
 * are one higher than the ticks that follow. A last test runs the controller with no timer beside
 * it.
 */
#include "ui/screens/Timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "ui/screens/EndLevelCountdownController.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The results screen's countdown object: a timer, the controller and its fill picture.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.BeginConstruction();
        engine::GameObject& object = runtime.CreateObject("Countdown");
        timer = &object.AddComponent<ui::Timer>();
        countdown = &object.AddComponent<ui::EndLevelCountdownController>();
        fill = &runtime.CreateObject("Fill", &object.GetTransform()).AddComponent<engine::Image>();
        // Set before construction ends, so the controller has its picture by the time the objects
        // are complete.
        countdown->_fill = fill;
        runtime.EndConstruction();
        updates = timer->OnTimerTimeUpdate.Connect([this](float left) {
            values.push_back(left);
            // Steps and finishes are stamped with the frame they came in, which lets a test check
            // their order to the exact frame.
            lastUpdateFrame = runtime.GetTime().FrameCount();
        });
        finishes = countdown->OnCountdownFinished.Connect([this] {
            ++finished;
            finishFrame = runtime.GetTime().FrameCount();
        });
        runtime.Tick(kFrame);  // a frame has passed, as on any screen
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime.Tick(kFrame);
        }
    }

    engine::Runtime runtime;
    ui::Timer* timer = nullptr;
    ui::EndLevelCountdownController* countdown = nullptr;
    engine::Image* fill = nullptr;
    std::vector<float> values;
    std::int64_t lastUpdateFrame = -1;
    std::int64_t finishFrame = -1;
    int finished = 0;
    engine::ScopedConnection updates, finishes;
};

TEST_F(TimerTest, TwoSecondsAtSixtyFramesDrainTheFillAndFinishOnTheFrameAfterTheLastStep) {
    countdown->StartCountdown();
    ASSERT_EQ(values.size(), 1u);  // the first step runs inside the start
    EXPECT_NEAR(values[0], 2.0f - kFrame, 1e-5f);
    // The fill is the share of time left: after one step 1.9833 of 2 seconds, or about 0.9917.
    EXPECT_NEAR(fill->FillAmount(), values[0] / 2.0f, 1e-6f);
    Frames(130);
    EXPECT_GE(values.size(), 120u);
    // Two seconds are 120 steps; rounding in the repeated subtraction may leave a sliver that
    // takes one more.
    EXPECT_LE(values.size(), 121u);
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_LT(values[i], values[i - 1]);
    }
    EXPECT_LE(values.back(), 0.0f);
    // The last step isn't cut off at zero, so the time may end below it by less than a frame. The
    // fill, by contrast, must be exactly zero.
    EXPECT_GT(values.back(), -kFrame);
    EXPECT_EQ(fill->FillAmount(), 0.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(finishFrame, lastUpdateFrame + 1);
    EXPECT_FALSE(timer->IsRunning());

    // A resume after the finish finishes again at once.
    countdown->ResumeCountdown();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(finishFrame, runtime.GetTime().FrameCount());
}

TEST_F(TimerTest, AStopKeepsTheTimeLeftAndTheFillUntilAResumeAndACancelThenStartIsFresh) {
    countdown->StartCountdown();
    // Ends at the first value at or below 1.2 s, partway through the count.
    while (timer->_currentTime > 1.2f) {
        runtime.Tick(kFrame);
    }
    countdown->StopCountdown();
    const float left = timer->_currentTime;
    const float shown = fill->FillAmount();
    const std::size_t before = values.size();
    Frames(90);
    EXPECT_EQ(values.size(), before);
    EXPECT_EQ(timer->_currentTime, left);
    EXPECT_EQ(fill->FillAmount(), shown);
    EXPECT_NEAR(shown, left / 2.0f, 1e-6f);

    countdown->ResumeCountdown();
    EXPECT_NEAR(values.back(), left - kFrame, 1e-5f);  // on from where it stopped
    Frames(30);
    // 31 steps: one inside the resume and 30 from the ticks.
    EXPECT_NEAR(timer->_currentTime, left - 31 * kFrame, 1e-4f);

    countdown->CancelCountdown();
    Frames(120);
    EXPECT_EQ(finished, 0);
    countdown->StartCountdown();
    // About 0.7 s was left at the cancel, so a value near 2 shows that the start didn't pick up
    // the old count.
    EXPECT_NEAR(values.back(), 2.0f - kFrame, 1e-5f);
    EXPECT_NEAR(fill->FillAmount(), (2.0f - kFrame) / 2.0f, 1e-6f);  // full again
    Frames(130);
    EXPECT_EQ(finished, 1);
}

TEST_F(TimerTest, HidingEndsTheCountStartsWhileHiddenDoNothingAndTwoStartsMakeOneCount) {
    countdown->StartCountdown();
    Frames(30);
    timer->GetGameObject().SetActive(false);
    const float left = timer->_currentTime;
    Frames(200);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(timer->_currentTime, left);
    // Neither call may take its usual first step here, since the timer's object is inactive; the
    // unchanged time below proves it.
    timer->StartTimer();
    timer->ResumeCountdown();
    Frames(200);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(timer->_currentTime, left);

    timer->GetGameObject().SetActive(true);
    timer->ResumeCountdown();
    timer->StartTimer();  // takes over: one count, a step per frame
    const std::size_t before = values.size();
    Frames(60);
    // The resume above and the start would add 120 values if both counts were running.
    EXPECT_EQ(values.size(), before + 60);
    // 61 steps: the one inside the start, taken before the values were counted, plus 60 ticks.
    EXPECT_NEAR(timer->_currentTime, 2.0f - 61 * kFrame, 1e-4f);
    Frames(70);
    EXPECT_EQ(finished, 1);
}

TEST(EndLevelCountdownWithoutATimer, SaysSoAndNeverFinishes) {
    // Created before the runtime, so it also catches a warning logged while the component is being
    // added.
    engine::LogCapture log;
    engine::Runtime runtime;
    auto& countdown =
        runtime.CreateObject("Countdown").AddComponent<ui::EndLevelCountdownController>();
    int finished = 0;
    engine::ScopedConnection c = countdown.OnCountdownFinished.Connect([&] { ++finished; });
    countdown.StartCountdown();
    countdown.ResumeCountdown();
    countdown.UpdateImage(1.0f);
    // Five seconds, well past the normal length of the count.
    for (int i = 0; i < 300; ++i) {
        runtime.Tick(kFrame);
    }
    EXPECT_EQ(finished, 0);
    // One line in total: the missing timer is reported once, not again for each call, and updating
    // without a picture adds nothing.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
}

}  // namespace
