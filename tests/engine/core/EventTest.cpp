#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Reactive.h"

using engine::Connection;
using engine::Event;
using engine::Reactive;

namespace {

struct Recorder {
    std::vector<std::string>* calls;
    std::string name;
    void Handle(int value) { calls->push_back(name + std::to_string(value)); }
    void Other(int value) { calls->push_back(name + "other" + std::to_string(value)); }
};

TEST(Event, RaisesInSubscriptionOrderAndDoesNothingWithoutHandlers) {
    Event<int> ev;
    ev.Raise(1);  // nothing to call
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    ev.Subscribe(&b, &Recorder::Handle);
    ev.Subscribe(&a, &Recorder::Handle);
    auto c = ev.Connect([&](int v) { calls.push_back("l" + std::to_string(v)); });
    ev.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"b7", "a7", "l7"}));
}

TEST(Event, UnsubscribeRemovesTheLastEqualDelegateOnly) {
    Event<int> ev;
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    ev.Subscribe(&a, &Recorder::Handle);
    ev.Subscribe(&b, &Recorder::Handle);
    ev.Subscribe(&a, &Recorder::Handle);
    ev.Subscribe(&a, &Recorder::Other);
    ev.Unsubscribe(&a, &Recorder::Handle);  // the third entry, not the first
    ev.Unsubscribe(&b, &Recorder::Other);   // not subscribed: no effect
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "aother1"}));
}

TEST(Event, ChangesDuringARaiseTakeEffectAtTheNextRaise) {
    Event<int> ev;
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"}, late{&calls, "late"};
    bool first = true;
    auto c = ev.Connect([&](int) {
        if (first) {
            first = false;
            ev.Unsubscribe(&b, &Recorder::Handle);   // still runs in this raise
            ev.Subscribe(&late, &Recorder::Handle);  // runs from the next raise
        }
    });
    ev.Subscribe(&a, &Recorder::Handle);
    ev.Subscribe(&b, &Recorder::Handle);
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    calls.clear();
    ev.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
}

TEST(Event, ConnectionsDisconnectAndOutliveTheirEvent) {
    std::vector<int> calls;
    Connection c;
    {
        Event<int> ev;
        c = ev.Connect([&](int v) { calls.push_back(v); });
        ev.Raise(1);
        c.Disconnect();
        ev.Raise(2);
        c = ev.Connect([&](int v) { calls.push_back(v * 10); });
        {
            engine::ScopedConnection scoped = ev.Connect([&](int v) { calls.push_back(-v); });
            ev.Raise(3);
        }
        ev.Raise(4);
    }
    c.Disconnect();  // event gone: harmless
    EXPECT_EQ(calls, (std::vector<int>{1, 30, -3, 40}));
}

TEST(Event, AHandlerMayDestroyTheEventItIsRaisedFrom) {
    auto ev = std::make_unique<Event<>>();
    int after = 0;
    auto c1 = ev->Connect([&] { ev.reset(); });
    auto c2 = ev->Connect([&] { ++after; });  // was in the snapshot: still runs
    ev->Raise();
    EXPECT_EQ(after, 1);
}

TEST(Event, RaisingAllocatesNothing) {
    struct Counter {
        int sum = 0;
        void Add(int v, const std::string& s) { sum += v + static_cast<int>(s.size()); }
    };
    Event<int, const std::string&> ev;
    Counter counters[8];
    for (Counter& c : counters) {
        ev.Subscribe(&c, &Counter::Add);
    }
    int lambdaSum = 0;
    auto c = ev.Connect([&lambdaSum](int v, const std::string&) { lambdaSum += v; });
    const std::string text = "payload";
    bench::AllocationScope scope;
    for (int i = 0; i < 1000; ++i) {
        ev.Raise(i, text);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(counters[7].sum, 499500 + 7000);
    EXPECT_EQ(lambdaSum, 499500);
}

TEST(Reactive, NotifiesOnChangeOnlyAndCallsANewObserverAtOnce) {
    Reactive<int> score(5);
    std::vector<int> seen;
    {
        auto sub = score.Subscribe([&](int v) { seen.push_back(v); });
        score.Set(5);
        score.Set(8);
        score.Set(8);
        score.Set(2);
        EXPECT_EQ(score.Value(), 2);
    }
    score.Set(9);  // subscription released with its scope
    EXPECT_EQ(seen, (std::vector<int>{5, 8, 2}));

    auto sub = score.Subscribe([&](int v) { seen.push_back(v * 100); });
    sub.Release();
    score.Set(1);
    EXPECT_EQ(seen.back(), 900);
}

}  // namespace
