/*
 * Checks routines written as coroutines, and delayed calls, by ticking a runtime by hand.
 * StartRoutine runs a body up to its first co_await, and later ticks resume it once its wait is
 * over. Routines and delayed calls belong to the component that started them, so deactivating it,
 * or its stop and cancel calls, ends them. The expected counts include the step that runs inside
 * StartRoutine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

class Host : public Component {
public:
    using Component::Component;
    std::vector<std::string> log;

    // Goes through each kind of wait in turn. The frame number after the @ shows on which tick the
    // body was resumed.
    Routine Steps() {
        log.push_back("first");
        co_await NextFrame{};
        log.push_back("second@" + std::to_string(GetRuntime().GetTime().FrameCount()));
        co_await WaitSeconds{0.05f};
        log.push_back("waited@" + std::to_string(GetRuntime().GetTime().FrameCount()));
        co_await EndOfFrame{};
        log.push_back("end");
    }

    // Counts once when started and once for each tick after that. The caller's counter must
    // outlive the routine, which writes through the pointer on every resume.
    Routine Forever(int* ticks) {
        while (true) {
            ++*ticks;
            co_await NextFrame{};
        }
    }
};

TEST(Routine, FirstStepRunsInsideStartThenFollowsTheFrames) {
    Runtime runtime;
    Host& host = runtime.CreateObject("h").AddComponent<Host>();
    RoutineHandle h = host.StartRoutine(host.Steps());
    EXPECT_EQ(host.log, (std::vector<std::string>{"first"}));
    runtime.Tick(0.02f);  // frame 1: second step, waits from t = 0.02 s
    runtime.Tick(0.02f);  // 0.02 s waited
    runtime.Tick(0.02f);  // 0.04 s
    EXPECT_EQ(host.log.size(), 2u);
    runtime.Tick(0.02f);  // 0.06 s >= 0.05 s, then the end of the same frame
    EXPECT_EQ(host.log, (std::vector<std::string>{"first", "second@1", "waited@4", "end"}));
    EXPECT_FALSE(runtime.Routines().IsRunning(h));
}

TEST(Routine, DeactivatingTheOwnerStopsItsRoutinesAndStartingWhileInactiveDoesNothing) {
    Runtime runtime;
    GameObject& o = runtime.CreateObject("h");
    Host& host = o.AddComponent<Host>();
    int ticks = 0;
    RoutineHandle h = host.StartRoutine(host.Forever(&ticks));
    runtime.Tick(0.02f);
    // One step inside StartRoutine and one from the tick.
    EXPECT_EQ(ticks, 2);
    o.SetActive(false);
    EXPECT_FALSE(runtime.Routines().IsRunning(h));
    // The refused start gives a handle that tests false and does not run even the first step, so
    // ticks stays at 2.
    EXPECT_FALSE(host.StartRoutine(host.Forever(&ticks)));
    o.SetActive(true);
    // Activating the owner again does not bring back a routine that was stopped.
    runtime.Tick(0.02f);
    EXPECT_EQ(ticks, 2);
}

TEST(Routine, StopOneStopAllAndStopFromInside) {
    Runtime runtime;
    Host& host = runtime.CreateObject("h").AddComponent<Host>();
    int a = 0, b = 0;
    RoutineHandle ha = host.StartRoutine(host.Forever(&a));
    host.StartRoutine(host.Forever(&b));
    // a has had only its starting step and stays at 1; b is left running and reaches 2.
    host.StopRoutine(ha);
    runtime.Tick(0.02f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    host.StopAllRoutines();
    runtime.Tick(0.02f);
    EXPECT_EQ(b, 2);

    struct SelfStopper : Component {
        using Component::Component;
        int steps = 0;
        Routine Run() {
            while (true) {
                ++steps;
                // The call does not end the body at once: control goes on to the co_await, and the
                // next tick no longer resumes it.
                StopAllRoutines();  // safe: the frame goes when it next suspends
                co_await NextFrame{};
            }
        }
    };
    auto& s = runtime.CreateObject("s").AddComponent<SelfStopper>();
    s.StartRoutine(s.Run());
    runtime.Tick(0.02f);
    EXPECT_EQ(s.steps, 1);
}

TEST(Routine, DelayedAndRepeatingCallsCancelByOwner) {
    Runtime runtime;
    Host& host = runtime.CreateObject("h").AddComponent<Host>();
    int once = 0, repeats = 0;
    // The delay of 0.05 s is over at the third tick, at 0.06 s.
    host.Invoke([&] { ++once; }, 0.05f);
    host.InvokeRepeating([&] { ++repeats; }, 0.0f, 0.1f);
    for (int i = 0; i < 10; ++i) {
        runtime.Tick(0.02f);  // 0.2 s in all
    }
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 2);  // at 0.02 and 0.12 (then 0.22 is still ahead)
    // Without the cancel the repeat due at 0.22 s would run during the next ten ticks, which reach
    // 0.4 s.
    host.CancelInvoke();
    for (int i = 0; i < 10; ++i) {
        runtime.Tick(0.02f);
    }
    EXPECT_EQ(repeats, 2);
    EXPECT_FALSE(host.IsInvoking());
}

TEST(Routine, RestartingRoutinesReusesTheirFrames) {
    Runtime runtime;
    Host& host = runtime.CreateObject("h").AddComponent<Host>();
    int ticks = 0;
    // The first start may allocate the coroutine frame. Stopping it gives the frame back for the
    // 50 measured restarts, which must then allocate nothing.
    host.StopRoutine(host.StartRoutine(host.Forever(&ticks)));  // warm the pool
    runtime.Tick(0.02f);
    bench::AllocationScope scope;
    for (int i = 0; i < 50; ++i) {
        host.StopRoutine(host.StartRoutine(host.Forever(&ticks)));
        runtime.Tick(0.02f);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
