#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "engine/core/Event.h"

namespace {

struct Listener {
    int calls = 0;
    void Handle(int) { ++calls; }
};

TEST(Event, ReservedRoomMakesSubscribingAllocationFree) {
    engine::Event<int> ev;
    ev.Reserve(4);  // a, b, the lambda and c
    Listener a, b, c;
    bench::AllocationScope scope;
    ev.Subscribe(&a, &Listener::Handle);
    ev.Subscribe(&b, &Listener::Handle);
    // Added during a raise: waits in the pending list, which was reserved too.
    auto addDuringRaise = ev.Connect([&](int) { ev.Subscribe(&c, &Listener::Handle); });
    ev.Raise(1);
    ev.Unsubscribe(&a, &Listener::Handle);
    ev.Unsubscribe(&b, &Listener::Handle);
    EXPECT_EQ(scope.Count(), 0u);
    addDuringRaise.Disconnect();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(c.calls, 0);
    ev.Raise(2);
    EXPECT_EQ(c.calls, 1);
}

}  // namespace
