/*
 * Fixes the rules for calling, adding and removing event handlers, and for Reactive values that
 * tell observers about changes. Handlers write into a list, so the tests can compare the exact
 * order of calls. The central rule is that a raise works on the handlers present when it began:
 * changes made by a handler wait for the next raise, nested ones included. Other tests cover the
 * lifetime of connections and events, the absence of allocations while raising, and compile-time
 * checks on who may raise or set.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Reactive.h"

using engine::Connection;
using engine::Event;
using engine::Reactive;

namespace {

// Several recorders write to one list, so the order between them shows. Handle and Other give two
// different delegates on the same target.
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
    // b goes first on purpose, so that the result cannot come from declaration order.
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
    // Removing the first entry instead would give b1, a1, aother1.
    ev.Unsubscribe(&a, &Recorder::Handle);  // the third entry, not the first
    ev.Unsubscribe(&b, &Recorder::Other);   // not subscribed: no effect
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "aother1"}));
}

TEST(Event, ChangesDuringARaiseTakeEffectAtTheNextRaise) {
    Event<int> ev;
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"}, late{&calls, "late"};
    // Limits the changes to the first raise, so the second shows their effect alone.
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

// Each raise sees the handlers present when it began, however deep it is nested: h adds a and
// raises again, a adds b and raises again, and b goes before a nested raise it precedes.
TEST(Event, ANestedRaiseCallsTheHandlersAddedBeforeItBegan) {
    Event<int> ev;
    std::vector<std::string> calls;
    auto log = [&](const char* name, int depth) { calls.push_back(name + std::to_string(depth)); };
    Connection a, b, c;
    auto h = ev.Connect([&](int depth) {
        log("h", depth);
        if (depth == 0) {
            a = ev.Connect([&](int d) {
                log("a", d);
                if (d == 1) {
                    b = ev.Connect([&](int e) { log("b", e); });
                    c = ev.Connect([&](int e) { log("c", e); });
                    ev.Raise(2);
                    c.Disconnect();  // gone before raise 3 begins
                    ev.Raise(3);
                }
            });
            // Raise 1 reaches h and a. In it, a adds b and c, and raise 2 calls all four; c then
            // goes, so raise 3 calls h, a and b.
            ev.Raise(1);
        }
    });
    ev.Raise(0);
    // Raise 0 never calls a, b or c, nor raise 1 b or c: each was added during them.
    EXPECT_EQ(calls, (std::vector<std::string>{"h0", "h1", "a1", "h2", "a2", "b2", "c2", "h3", "a3",
                                               "b3"}));
    calls.clear();
    // Depth 4 matches neither branch, so nothing more is added. The count of 3 is h, a and b.
    ev.Raise(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"h4", "a4", "b4"}));
    EXPECT_EQ(ev.HandlerCount(), 3u);
}

TEST(Event, ANestedRaiseSkipsHandlersRemovedBeforeItBegan) {
    Event<int> ev;
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    auto first = ev.Connect([&](int depth) {
        if (depth == 0) {
            ev.Unsubscribe(&a, &Recorder::Handle);
            // This nested raise began after the removal and skips a, giving b1. The outer raise
            // began with a present, so a0 and b0 follow.
            ev.Raise(1);
        }
    });
    ev.Subscribe(&a, &Recorder::Handle);
    ev.Subscribe(&b, &Recorder::Handle);
    ev.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"b1", "a0", "b0"}));
}

// A handler called by a nested raise can subscribe so much, and reserve, that the room for
// additions grows while it runs; it must not be moved from under itself (ASan watches).
TEST(Event, AHandlerAddedDuringARaiseMayAddManyMoreFromANestedRaise) {
    Event<int> ev;
    std::vector<Connection> added;
    std::string seen;
    Connection grower;
    auto first = ev.Connect([&](int depth) {
        if (depth == 0) {
            // The text lives in the handler's own closure and is too long for the usual
            // small-string buffer. Reading it after the hundred additions would touch freed memory
            // if the closure had been moved meanwhile.
            grower = ev.Connect([&, text = std::string(40, 'x')](int) {
                ev.Reserve(64);
                for (int i = 0; i < 100; ++i) {
                    added.push_back(ev.Connect([](int) {}));
                }
                seen = text;
            });
            ev.Raise(1);
        }
    });
    ev.Raise(0);
    EXPECT_EQ(seen, std::string(40, 'x'));
    // The outer handler, grower and the 100 empty ones.
    EXPECT_EQ(ev.HandlerCount(), 102u);
}

// The listening face: anyone may subscribe through Sink() or a const Event, only the owner raises.
class Publisher {
public:
    [[nodiscard]] engine::EventSink<int> Changed() const { return _changed.Sink(); }
    [[nodiscard]] const Event<int>& ChangedEvent() const { return _changed; }
    void Publish(int v) { _changed.Raise(v); }

private:
    Event<int> _changed;
};

// Yields false instead of a compile error when the call is not allowed, so the asserts below can
// state that a const event and a sink refuse Raise. Making either able to raise would break the
// build.
template <typename E>
constexpr bool kCanRaise = requires(E e) {
    e.Raise(1);
};
static_assert(kCanRaise<Event<int>&>);
static_assert(!kCanRaise<const Event<int>&>);
static_assert(!kCanRaise<engine::EventSink<int>>);

TEST(Event, ListenersSubscribeThroughTheSinkOrAConstEvent) {
    Publisher publisher;
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    publisher.Changed().Subscribe(&a, &Recorder::Handle);
    publisher.ChangedEvent().Subscribe(&b, &Recorder::Handle);
    Connection lambda =
        publisher.Changed().Connect([&](int v) { calls.push_back("l" + std::to_string(v)); });
    EXPECT_EQ(publisher.Changed().HandlerCount(), 3u);
    publisher.Publish(1);
    // Changed() returns a sink by value on each call, so removal has to act on the event behind
    // it, not on the sink used to subscribe.
    publisher.Changed().Unsubscribe(&a, &Recorder::Handle);
    lambda.Disconnect();
    publisher.Publish(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "l1", "b2"}));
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
        // The handle now stands for a second handler. The factor 10 and the minus sign tell who
        // ran: 3 gives 30 and -3, and 4 gives just 40 once the scoped connection has ended.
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
    // Destroys the event while its Raise is still running, so the handlers being called must not
    // depend on the event staying alive.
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
    // Opened after the subscriptions and the string are made, so that just the raises are counted.
    bench::AllocationScope scope;
    for (int i = 0; i < 1000; ++i) {
        ev.Raise(i, text);
    }
    EXPECT_EQ(scope.Count(), 0u);
    // 0 to 999 add up to 499500, and the 7 characters of the text, added 1000 times, make 7000.
    EXPECT_EQ(counters[7].sum, 499500 + 7000);
    EXPECT_EQ(lambdaSum, 499500);
}

TEST(Reactive, NotifiesOnChangeOnlyAndCallsANewObserverAtOnce) {
    Reactive<int> score(5);
    std::vector<int> seen;
    {
        // The first 5 comes from subscribing; Set(5) and the second Set(8) change nothing and stay
        // silent.
        auto sub = score.Subscribe([&](int v) { seen.push_back(v); });
        score.Set(5);
        score.Set(8);
        score.Set(8);
        score.Set(2);
        EXPECT_EQ(score.Value(), 2);
    }
    score.Set(9);  // subscription released with its scope
    EXPECT_EQ(seen, (std::vector<int>{5, 8, 2}));

    // Receives the current 9 at once as 900. After Release, Set(1) adds nothing, so 900 stays
    // last.
    auto sub = score.Subscribe([&](int v) { seen.push_back(v * 100); });
    sub.Release();
    score.Set(1);
    EXPECT_EQ(seen.back(), 900);
}

template <typename R>
constexpr bool kCanSet = requires(R r) {
    r.Set(1);
};
static_assert(kCanSet<Reactive<int>&>);
static_assert(!kCanSet<const Reactive<int>&>);

TEST(Reactive, ObserversOfAConstValueGetTheOldAndTheNewValue) {
    Reactive<int> score(5);
    const Reactive<int>& view = score;
    std::vector<std::pair<int, int>> changes;
    std::vector<int> values;
    // With two parameters the observer gets old and new value; the one-parameter observer below
    // gets the new value alone.
    auto both = view.Subscribe([&](const int& oldValue, const int& newValue) {
        changes.emplace_back(oldValue, newValue);
    });
    auto one = view.Subscribe([&](int v) { values.push_back(v); });
    score.Set(8);
    score.Set(8);
    score.Set(2);
    // At subscription both are the current value.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{5, 5}, {5, 8}, {8, 2}}));
    EXPECT_EQ(values, (std::vector<int>{5, 8, 2}));
    EXPECT_EQ(view.ObserverCount(), 2u);
}

}  // namespace
