// Per-frame costs of tweens, UI layout, particle effects and posing animators, the animation a
// level runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/view/SpriteRenderer.h"

namespace {

// range(0) objects, each with an endless scale yoyo and a looping three-step sequence.
void BM_TweensAdvance(benchmark::State& state) {
    // Google Benchmark may call this function several times while it settles on an iteration
    // count, and the local runtime gives each call a scene of its own.
    engine::Runtime runtime;
    for (int i = 0; i < state.range(0); ++i) {
        engine::Transform& t = runtime.CreateObject("o").GetTransform();
        (void)engine::TweenScale(t, 2.0f, 0.7f).SetLoops(-1, engine::LoopType::Yoyo);
        engine::Sequence s = engine::NewSequence(t);
        // The lambda outlives this pass of the loop, but t names the transform held by the
        // runtime, so it stays good as long as the object does. The 0.4 s move and the joined
        // punch overlap, so one round of the sequence is about 24 steps of 1/60 s.
        s.AppendCallback([&t] {
             t.SetLocalScale({0.5f, 0.5f, 0.5f});
         })
            .Append(engine::TweenPositionY(t, 3.0f, 0.4f))
            .Join(engine::PunchRotation(t, {0, 0, 10}, 0.4f, 6, 1.0f))
            .SetLoops(-1);
    }
    engine::TweenManager& tweens = runtime.Tweens();
    // One step ahead of the loop keeps first-step work out of both the time and the allocation
    // count.
    tweens.Advance(1.0f / 60.0f);
    // Opened after the setup, so the objects and tweens made above are not counted.
    bench::AllocationScope allocations;
    for (auto _ : state) {
        tweens.Advance(1.0f / 60.0f);
    }
    // A total over all iterations, not a per-frame figure. The right side is evaluated first, so
    // the map entry made for the counter is not in it.
    state.counters["allocs"] = static_cast<double>(allocations.Count());
    // Each object brings more than one tween, so the argument alone does not tell the load.
    state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
}
BENCHMARK(BM_TweensAdvance)->Arg(100)->Arg(400);

// A HUD of range(0) words with fill bars: layout, draw list and one press a frame.
void BM_UIFrame(benchmark::State& state) {
    engine::Runtime runtime;
    engine::GameObject& hud = runtime.CreateObject("hud");
    hud.AddComponent<engine::Canvas>();
    for (int i = 0; i < state.range(0); ++i) {
        // Each word hangs under the canvas object and carries its own fill as a child, so an
        // argument of 50 gives 50 texts and 50 images, two levels deep.
        engine::GameObject& word = runtime.CreateObject("word", &hud.GetTransform());
        word.AddComponent<engine::Text>().SetText("Perfect!");
        runtime.CreateObject("fill", &word.GetTransform()).AddComponent<engine::Image>();
    }
    std::vector<engine::UIDrawItem> items;
    // Space is taken before the allocation scope opens, so growing the list up to 1024 items does
    // not show in the count.
    items.reserve(1024);
    engine::Input& input = runtime.GetInput();
    bench::AllocationScope allocations;
    for (auto _ : state) {
        // The order matters: the touch is queued, BeginFrame starts the input frame, and only then
        // does the UI read the input. Calling the UI directly instead of Tick keeps the rest of
        // the runtime's frame out of the time.
        input.QueueTouch({0, {540, 960}, engine::TouchPhase::Began, 0.0});
        input.BeginFrame();
        runtime.UI().ProcessInput(input);
        // Clearing keeps the capacity, so the list is refilled in place; without it the items of
        // every frame would pile up.
        items.clear();
        runtime.UI().BuildDrawList(items);
        // Nothing else reads the list, so this keeps the compiler from treating the work as
        // unused.
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_UIFrame)->Arg(50)->Arg(200);

// range(0) looping effects at 60 particles a second plus bursts.
void BM_Particles(benchmark::State& state) {
    engine::Runtime runtime;
    // The effects are made and given their settings between BeginConstruction and EndConstruction,
    // so the first Tick meets them fully set up.
    runtime.BeginConstruction();
    for (int i = 0; i < state.range(0); ++i) {
        auto& e = runtime.CreateObject("fx").AddComponent<engine::ParticleEffect>();
        e.looping = true;
        e.rateOverTime = 60.0f;
        // The burst of 20 comes on top of the steady rate, which is one particle for each 1/60 s
        // tick.
        e.bursts = {{0.0f, 20}};
        e.gravityModifier = 0.5f;
        e.maxParticles = 128;
    }
    runtime.EndConstruction();
    // Sixty ticks are one second of game time, so timing starts with particles in the air and not
    // with empty effects.
    for (int i = 0; i < 60; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    bench::AllocationScope allocations;
    for (auto _ : state) {
        // This is the runtime's whole tick, so its fixed cost is in the figure too; comparing 10
        // with 40 effects shows what the effects add.
        runtime.Tick(1.0f / 60.0f);
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_Particles)->Arg(10)->Arg(40);

// range(0) plant-sized models: a stem of ten leaf sprites, each leaf moved, turned, scaled and
// faded by smooth keys (40 tracks a clip), switching between two states with a 0.3 s cross-fade
// every half second.
void BM_AnimatorPose(benchmark::State& state) {
    constexpr int kLeaves = 10;
    engine::Runtime runtime;
    // Plain pointers to components that belong to the runtime's objects, kept so the loop can flip
    // their parameter.
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject& model = runtime.CreateObject("plant");
        engine::GameObject& stem = runtime.CreateObject("Stem", &model.GetTransform());
        engine::AnimationClip a{"A", 1.0f, true, {}};
        engine::AnimationClip b{"B", 0.7f, true, {}};
        for (int k = 0; k < kLeaves; ++k) {
            const std::string name = "Leaf" + std::to_string(k);
            runtime.CreateObject(name, &stem.GetTransform()).AddComponent<engine::SpriteRenderer>();
            // The path starts below the model, where the animator sits, and must match the object
            // names made here: the fourth leaf is "Stem/Leaf3".
            const std::string path = "Stem/" + name;
            constexpr auto kSmooth = engine::KeyInterpolation::Smooth;
            // Both clips get the same 40 tracks, so in a cross-fade the two states meet on every
            // property.
            for (engine::AnimationClip* clip : {&a, &b}) {
                for (const auto property :
                     {engine::AnimatedProperty::PositionY, engine::AnimatedProperty::RotationZ,
                      engine::AnimatedProperty::ScaleX, engine::AnimatedProperty::Alpha}) {
                    // Keys run in time order, from 0 at the start up to 1 at 0.3, down to 0.5 at
                    // 0.7 and back to 0 at 1. The first and last values are equal, so the curve
                    // itself has no jump between its ends.
                    clip->tracks.push_back(
                        {path,
                         property,
                         {{0, 0, kSmooth}, {0.3f, 1, kSmooth}, {0.7f, 0.5f, kSmooth}, {1, 0}}});
                }
            }
        }
        engine::AnimatorController c;
        c.AddBool("B").AddState("A", a).AddState("B", b);
        // If and IfNot on the same bool are opposites, so each flip opens the way out of one state
        // and closes the way back. Note that "B" names both the bool and a state.
        c.AddTransition(
            {"A", "B", {{"B", engine::AnimatorCondition::Mode::If, 0}}, false, 1, 0.3f});
        c.AddTransition(
            {"B", "A", {{"B", engine::AnimatorCondition::Mode::IfNot, 0}}, false, 1, 0.3f});
        engine::Animator& animator = model.AddComponent<engine::Animator>();
        // The controller is built afresh for each model and moved away here, so c must not be used
        // after this line.
        animator.SetController(std::move(c));
        animators.push_back(&animator);
    }
    engine::AnimatorSystem& system = runtime.Animators();
    system.Advance(1.0f / 60.0f);
    bench::AllocationScope allocations;
    std::int64_t frame = 0;
    for (auto _ : state) {
        // Thirty steps of 1/60 s are half a second. A 0.3 s fade takes about 18 of them, so
        // roughly 12 steps in 30 pose a single state. The flip comes before Advance, so that same
        // step sees the new value.
        if (++frame % 30 == 0) {
            for (engine::Animator* animator : animators) {
                // All animators flip in the same frame, so their fades run together and the costly
                // frames coincide.
                animator->SetBool("B", !animator->GetBool("B"));
            }
        }
        system.Advance(1.0f / 60.0f);
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
// Two models make 20 leaves and 80 tracks a clip; twenty make 200 and 800.
BENCHMARK(BM_AnimatorPose)->Arg(2)->Arg(20);

// A level's animation load: 200 running tweens (endless scale yoyos, world-y moves joined with
// rotation punches in looping sequences, typed text) and 10 playing particle effects, advanced
// by whole runs of 600 frames. Reports frames per second and heap allocations per frame.
void BM_LevelAnimation600Frames(benchmark::State& state) {
    constexpr int kFrames = 600;
    engine::Runtime runtime;
    std::string typed;
    // The closures below copy this pointer, so every typed-text tween reads and writes the one
    // string, which must outlive the ticks.
    std::string* tp = &typed;
    for (int i = 0; i < 50; ++i) {
        engine::Transform& t = runtime.CreateObject("o").GetTransform();
        (void)engine::TweenScale(t, 2.0f, 0.7f).SetLoops(-1, engine::LoopType::Yoyo);
        (void)engine::PunchPosition(t, {0.2f, 0.2f, 0.2f}, 0.5f).SetLoops(-1);
        engine::Sequence s = engine::NewSequence(t);
        s.AppendCallback([&t] {
             t.SetLocalScale({0.5f, 0.5f, 0.5f});
         })
            .Append(engine::TweenPositionY(t, 3.0f, 0.4f))
            .Join(engine::PunchRotation(t, {0, 0, 10}, 0.4f, 6, 1.0f))
            .SetLoops(-1, engine::LoopType::Yoyo);
        (void)runtime.Tweens()
            .Text([tp] { return std::string_view(*tp); },
                  [tp](std::string_view v) { tp->assign(v); }, "Loading...", 0.9f)
            .SetLoops(-1);
    }
    runtime.BeginConstruction();
    for (int i = 0; i < 10; ++i) {
        auto& e = runtime.CreateObject("fx").AddComponent<engine::ParticleEffect>();
        e.looping = true;
        e.rateOverTime = 60.0f;
        e.bursts = {{0.0f, 20}, {0.5f, 10}};
        e.gravityModifier = 0.5f;
        e.maxParticles = 128;
    }
    runtime.EndConstruction();
    runtime.Tick(1.0f / 60.0f);  // warm-up: start values taken
    // Taken before the timed loop, so the counter tells the load the runs started with.
    const std::size_t tweens = runtime.Tweens().ActiveCount();

    bench::AllocationScope allocations;
    for (auto _ : state) {
        // One iteration is ten seconds of game time, long enough to hold many loop ends: the 0.5 s
        // punch goes round 20 times in it.
        for (int frame = 0; frame < kFrames; ++frame) {
            runtime.Tick(1.0f / 60.0f);
        }
    }
    // Read before the counters map allocates its entries.
    const auto allocs = static_cast<double>(allocations.Count());
    const auto frames = static_cast<double>(state.iterations()) * kFrames;
    // Items are frames here, so the items-per-second column reads as frames per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["tweens"] = static_cast<double>(tweens);
    state.counters["allocs"] = allocs;
    state.counters["allocs_per_frame"] = allocs / frames;
}
BENCHMARK(BM_LevelAnimation600Frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
