#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace {

class Caller : public engine::Component {
public:
    using Component::Component;
    int calls = 0;
};

// A gem spawner first schedules its attempt long after a level started; that first delayed
// call must not be the one that grows the scheduler's lists.
TEST(RoutineScheduler, TheFirstDelayedCallsOfAFreshRuntimeDoNotAllocate) {
    engine::Runtime runtime;
    Caller& caller = runtime.CreateObject("c").AddComponent<Caller>();
    runtime.Tick(0.02f);
    bench::AllocationScope scope;
    for (int i = 0; i < 20; ++i) {
        caller.Invoke([&caller] { ++caller.calls; }, 0.01f);
        runtime.Tick(0.02f);
    }
    runtime.Tick(0.02f);
    caller.Invoke([&caller] { ++caller.calls; }, 5.0f);
    caller.CancelInvoke();
    runtime.Tick(0.02f);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(caller.calls, 20);
}

}  // namespace
