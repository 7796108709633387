/*
 * Tests the countdown that runs before a level, on a runtime ticked by hand. The fixture records
 * each number when it first appears and, when the finish event comes, the three pointers it
 * carries and the time. Starting a count sets the first number at once, and the frames after it
 * animate the text and move on to the next. The tests cover the timing, the growth of the text, a
 * hidden count, a start below zero, a restart, a missing text and heap use. RunCount stops as soon
 * as carried has an entry, so that list must be empty when a new count is to be watched.
 */
#include "ui/screens/InitialCountDown.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "AllocationCounter.h"
#include "data/SongData.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/Song.h"
#include "ui/screens/Timer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class InitialCountDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject& object = runtime.CreateObject("InitialCountDown");
        object.AddComponent<engine::RectTransform>();
        engine::GameObject& number = runtime.CreateObject("Number", &object.GetTransform());
        number.AddComponent<engine::RectTransform>();
        text = &number.AddComponent<engine::Text>();
        // A text the countdown would not write itself, so a test can tell when no number was
        // shown.
        text->SetText("ready");
        countdown = &object.AddComponent<ui::InitialCountDown>();
        finishes = countdown->OnCountDownFinished.Connect(
            [this](const gameplay::Difficult* d, const gameplay::Song* s, data::SongData* r) {
                carried.emplace_back(d, s, r);
                finishedAt = Now();
            });
    }

    [[nodiscard]] double Now() const { return runtime.GetTime().TimeSinceStartPrecise(); }

    // Runs frames until the count finishes (or the limit), noting each number when it appears.
    void RunCount(double limitSeconds = 20.0) {
        // The limit turns a count that never finishes into a failed check instead of an endless
        // loop.
        const double end = Now() + limitSeconds;
        while (carried.empty() && Now() < end) {
            // Noted before the tick, so the first number, which is written inside StartCountdown,
            // is stamped with the start time.
            Note();
            runtime.Tick(kFrame);
        }
    }
    void Note() {
        if (shown.empty() || shown.back() != text->GetText()) {
            shown.push_back(text->GetText());
            shownAt.push_back(Now());
        }
    }

    engine::Runtime runtime;
    ui::InitialCountDown* countdown = nullptr;
    engine::Text* text = nullptr;
    std::vector<std::string> shown;
    std::vector<double> shownAt;
    std::vector<std::tuple<const gameplay::Difficult*, const gameplay::Song*, data::SongData*>>
        carried;
    double finishedAt = -1.0;
    engine::ScopedConnection finishes;
};

TEST_F(InitialCountDownTest, EachNumberDownToZeroGetsItsShareOfTheRealTime) {
    const struct {
        float countdownTime;
        float realTime;
        std::vector<std::string> numbers;
    } cases[] = {
        {5.0f, 3.0f, {"5", "4", "3", "2", "1", "0"}},  // the defaults: 0.6 s each, 3.6 s
        {3.0f, 3.0f, {"3", "2", "1", "0"}},            // one second each, 4 s
        {3.7f, 3.0f, {"3", "2", "1", "0"}},            // 3 / 3.7 s each
    };
    for (const auto& c : cases) {
        shown.clear();
        shownAt.clear();
        carried.clear();
        countdown->_countdownTime = c.countdownTime;
        countdown->_realTime = c.realTime;
        const double start = Now();
        countdown->StartCountdown(nullptr, nullptr, nullptr);
        RunCount();
        ASSERT_EQ(carried.size(), 1u) << c.countdownTime;
        EXPECT_EQ(shown, c.numbers) << c.countdownTime;
        // Each number gets realTime / countdownTime seconds, but zero is shown as well, so the
        // whole takes one step more than realTime. For 5 and 3 that is 0.6 s times six numbers,
        // 3.6 s. A start of 3.7 is cut to 3, giving four numbers of about 0.81 s, about 3.24 s in
        // all.
        const double step = c.realTime / c.countdownTime;
        for (std::size_t i = 1; i < shownAt.size(); ++i) {
            EXPECT_NEAR(shownAt[i] - shownAt[i - 1], step, 1.5 * kFrame) << c.countdownTime;
        }
        EXPECT_NEAR(finishedAt - start, step * static_cast<double>(c.numbers.size()),
                    (c.numbers.size() + 1) * kFrame)  // each next number waits for a frame
            << c.countdownTime;
        // A count with no choice to carry finishes with three nulls.
        EXPECT_EQ(carried[0], std::make_tuple(nullptr, nullptr, nullptr));
    }
}

TEST_F(InitialCountDownTest, EachNumberGrowsFromTheInitialScaleWithAnOutCubicEase) {
    countdown->StartCountdown(nullptr, nullptr, nullptr);
    EXPECT_EQ(text->GetText(), "5");
    // No frame has run yet, so number and scale are both set inside the start.
    EXPECT_EQ(text->GetTransform().LocalScale(), (engine::Vector3{0.25f, 0.25f, 0.25f}));
    for (int i = 0; i < 18; ++i) {  // half of 0.6 s
        runtime.Tick(kFrame);
    }
    // Out-cubic at half time: 1 - 0.5^3 of the way.
    EXPECT_NEAR(text->GetTransform().LocalScale().x, 0.25f + 0.75f * 0.875f, 1e-3f);
    // 18 + 17 = 35 frames, one short of the 36 that make 0.6 s. The scale is almost full by then,
    // and the first number is still up.
    for (int i = 0; i < 17; ++i) {
        runtime.Tick(kFrame);
    }
    EXPECT_NEAR(text->GetTransform().LocalScale().y, 1.0f, 1e-3f);
    EXPECT_EQ(text->GetText(), "5");
}

TEST_F(InitialCountDownTest, TheChoiceComesBackUnchangedAndAHiddenCountStillFinishes) {
    const gameplay::Difficult normal{"Normal", 1, 1.0f};
    const gameplay::Song song;
    data::SongData record{"song", nullptr, 0.0f, true, 0, false, 0};
    countdown->StartCountdown(&normal, &song, &record);
    // Hiding makes the object inactive, but the count must still run to its end, since its finish
    // event is what hands the choice on.
    countdown->Hide();
    EXPECT_FALSE(countdown->GetGameObject().ActiveSelf());
    RunCount();
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0], std::make_tuple(&normal, &song, &record));
    countdown->Show();
    EXPECT_TRUE(countdown->GetGameObject().ActiveSelf());
}

TEST_F(InitialCountDownTest, AFirstNumberBelowZeroFinishesInsideTheStartShowingNothing) {
    // Neither value gets a tick, so the finish event has to come from within StartCountdown, and
    // the text must be left alone.
    for (float countdownTime : {-1.0f, -7.5f}) {
        carried.clear();
        countdown->_countdownTime = countdownTime;
        countdown->StartCountdown(nullptr, nullptr, nullptr);
        EXPECT_EQ(carried.size(), 1u) << countdownTime;
        EXPECT_EQ(text->GetText(), "ready");
    }
    // Between -1 and 0 the first number is 0.
    carried.clear();
    // The fraction is cut towards zero, so -0.5 becomes 0 and one number is shown, while -1 stays
    // below zero and ends at once.
    countdown->_countdownTime = -0.5f;
    countdown->StartCountdown(nullptr, nullptr, nullptr);
    EXPECT_TRUE(carried.empty());
    EXPECT_EQ(text->GetText(), "0");
}

TEST_F(InitialCountDownTest, AStartDuringACountReplacesItSoOnlyTheNewCountFinishes) {
    countdown->StartCountdown(nullptr, nullptr, nullptr);
    for (int i = 0; i < 120; ++i) {  // two seconds in
        runtime.Tick(kFrame);
    }
    const gameplay::Difficult normal{"Normal", 1, 1.0f};
    const double restart = Now();
    // The second count carries a pointer the first did not, which shows which of them finished.
    // Left running, the first would have ended about 1.6 s from here instead of 3.6 s.
    countdown->StartCountdown(&normal, nullptr, nullptr);
    EXPECT_EQ(text->GetText(), "5");
    RunCount();
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(std::get<0>(carried[0]), &normal);
    EXPECT_NEAR(finishedAt - restart, 3.6, 6 * kFrame);
    // Five more seconds, to catch a late finish from the replaced count.
    for (int i = 0; i < 300; ++i) {
        runtime.Tick(kFrame);
    }
    EXPECT_EQ(carried.size(), 1u);
}

TEST(InitialCountDownWithoutText, SaysSoAndFinishesAtOnce) {
    engine::LogCapture log;
    engine::Runtime runtime;
    auto& countdown = runtime.CreateObject("Countdown").AddComponent<ui::InitialCountDown>();
    int finished = 0;
    engine::ScopedConnection c = countdown.OnCountDownFinished.Connect(
        [&](const gameplay::Difficult*, const gameplay::Song*, data::SongData*) { ++finished; });
    countdown.StartCountdown(nullptr, nullptr, nullptr);
    EXPECT_EQ(finished, 1);
    // Exactly one line is expected, so the missing text must not be reported again for later
    // numbers.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
}

}  // namespace

namespace {

// The count runs while a level waits to start or to go on, beside the results screen's timer:
// after the first of each, neither touches the heap.
TEST_F(InitialCountDownTest, ACountAndATimerAllocateNothingOnceWarm) {
    auto& timer = runtime.CreateObject("Countdown").AddComponent<ui::Timer>();
    auto run = [&] {
        countdown->StartCountdown(nullptr, nullptr, nullptr);
        timer.StartTimer();
        // Drops the result of the run before, or RunCount would return at once. Clearing keeps the
        // capacity, so the next entry needs no new memory.
        carried.clear();
        RunCount();
    };
    run();
    // The lists belong to the test and would be counted too if they grew. They are not cleared
    // between runs: two counts of six numbers make 12 entries, which fit in 16.
    shown.reserve(16);
    shownAt.reserve(16);
    carried.reserve(4);
    // Counting starts only after a full run, so what the first run sets up is left out.
    const bench::AllocationScope scope;
    run();
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(carried.size(), 1u);
}

}  // namespace
