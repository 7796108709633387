// Frame-loop costs of the engine pieces every level leans on.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/core/Event.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace {

// The event's receiver. It keeps a sum so that a raise has an effect that can be observed.
struct Counter {
    int value = 0;
    void Add(int v) { value += v; }
};

void BM_EventRaise(benchmark::State& state) {
    engine::Event<int> ev;
    // Sized once, up front: the event is given the address of each element, so the vector must not
    // grow after the subscriptions.
    std::vector<Counter> counters(static_cast<std::size_t>(state.range(0)));
    for (Counter& c : counters) {
        ev.Subscribe(&c, &Counter::Add);
    }
    bench::AllocationScope allocations;
    for (auto _ : state) {
        ev.Raise(1);
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
    // Reading a sum keeps the handlers' work from being dropped. front() needs at least one
    // counter, which the smallest argument, 1, provides.
    benchmark::DoNotOptimize(counters.front().value);
}
BENCHMARK(BM_EventRaise)->Arg(1)->Arg(8)->Arg(64);

// Gives every object a little real work a frame: its rotation is read, multiplied by a fixed small
// turn and written back.
class Spinner : public engine::Component {
public:
    using Component::Component;
    void Update() override {
        GetTransform().SetLocalRotation(GetTransform().LocalRotation() *
                                        engine::Quaternion::Euler(0, 1, 0));
    }
};

void BM_TickObjects(benchmark::State& state) {
    engine::Runtime runtime;
    for (int i = 0; i < state.range(0); ++i) {
        runtime.CreateObject("o").AddComponent<Spinner>();
    }
    // The first tick is left out of the figures, since it may do work that later ones do not.
    runtime.Tick(1.0f / 60.0f);
    bench::AllocationScope allocations;
    for (auto _ : state) {
        runtime.Tick(1.0f / 60.0f);
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_TickObjects)->Arg(100)->Arg(1000);

// Components with no per-frame work, like most of a level's widgets and holders: what a frame
// costs for objects that only wait for events.
class Idle : public engine::Component {
public:
    using Component::Component;
    // Only Start is overridden, so the class adds no Update work of its own.
    void Start() override { ++started; }
    int started = 0;
};

void BM_TickIdleObjects(benchmark::State& state) {
    engine::Runtime runtime;
    for (int i = 0; i < state.range(0); ++i) {
        runtime.CreateObject("o").AddComponent<Idle>();
    }
    runtime.Tick(1.0f / 60.0f);
    bench::AllocationScope allocations;
    for (auto _ : state) {
        runtime.Tick(1.0f / 60.0f);
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_TickIdleObjects)->Arg(1000);

// Sixty falling bodies through one trigger band: the shape of a busy level.
void BM_PhysicsNotes(benchmark::State& state) {
    engine::Runtime runtime;
    engine::GameObject& band = runtime.CreateObject("band");
    band.AddComponent<engine::BoxCollider>().isTrigger = true;
    for (int i = 0; i < 60; ++i) {
        engine::GameObject& note = runtime.CreateObject("note");
        // Three columns at x 0, 1 and 2, one unit apart in height: note 7 starts at x 1, y 7. They
        // come down to the band one after another, not all at once.
        note.GetTransform().SetPosition({static_cast<float>(i % 3), static_cast<float>(i), 0});
        note.AddComponent<engine::BoxCollider>();
        note.AddComponent<engine::Rigidbody>().velocity = {0, -5, 0};
    }
    // Nothing puts the bodies back between iterations, so later iterations time a scene in which
    // the notes have fallen further. There is no warm-up tick, so the first frame is timed too.
    for (auto _ : state) {
        runtime.Tick(1.0f / 60.0f);
    }
}
BENCHMARK(BM_PhysicsNotes);

}  // namespace

BENCHMARK_MAIN();
