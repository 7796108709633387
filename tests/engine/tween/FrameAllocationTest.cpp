#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/view/SpriteRenderer.h"

using namespace engine;

namespace {

// A level's worth of animation: endless yoyo and restarting tweens, sequences with callbacks,
// punches and typed text, beside playing particle effects and animators posing their models
// (cross-fading at every switch), for ten seconds.
TEST(FrameAllocationTest, RunningTweensEffectsAndAnimatorsAllocateNothingPerFrame) {
    Runtime runtime;
    TweenManager& tweens = runtime.Tweens();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(&runtime.CreateObject("o" + std::to_string(i)));
    }
    std::string typed;
    std::string* tp = &typed;
    int callbacks = 0;
    int* cp = &callbacks;
    for (GameObject* o : objects) {
        Transform& t = o->GetTransform();
        (void)TweenScale(t, 2.0f, 0.7f).SetLoops(-1, LoopType::Yoyo);
        (void)PunchPosition(t, {0.2f, 0.2f, 0.2f}, 0.5f).SetLoops(-1);
        Sequence s = NewSequence(t);
        s.AppendCallback([cp] { ++*cp; })
            .Append(TweenPositionY(t, 3.0f, 0.4f))
            .Join(PunchRotation(t, {0, 0, 10}, 0.4f, 6, 1.0f))
            .Append(TweenLocalPosition(t, {1, 1, 1}, 0.3f).SetEase(Ease::OutCubic))
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 50; ++i) {
        (void)tweens
            .Text([tp] { return std::string_view(*tp); },
                  [tp](std::string_view v) { tp->assign(v); }, "Loading...", 0.9f)
            .SetLoops(-1);
    }
    ASSERT_EQ(tweens.ActiveCount(), 200u);  // plus the HUD's below

    std::vector<ParticleEffect*> effects;
    std::vector<GameObject*> leaves;
    runtime.BeginConstruction();
    for (int i = 0; i < 10; ++i) {
        GameObject& o = runtime.CreateObject("effect");
        ParticleEffect& e = o.AddComponent<ParticleEffect>();
        e.looping = true;
        e.rateOverTime = 60.0f;
        e.bursts = {{0.0f, 20}, {0.5f, 10}};
        e.gravityModifier = 0.5f;
        e.maxParticles = 128;
        effects.push_back(&e);
    }
    for (int i = 0; i < 2; ++i) {
        GameObject& o = runtime.CreateObject("plant");
        GameObject& stem = runtime.CreateObject("Stem", &o.GetTransform());
        stem.AddComponent<SpriteRenderer>();
        leaves.push_back(&runtime.CreateObject("Leaf", &stem.GetTransform()));
        Animator& a = o.AddComponent<Animator>();
        AnimationClip dance{"Dance", 0.4f, true, {{1.0f, "OnDancingFinished"}}};
        constexpr auto kSmooth = KeyInterpolation::Smooth;
        dance.tracks = {
            {"Stem", AnimatedProperty::ScaleY, {{0, 1, kSmooth}, {0.5f, 1.2f, kSmooth}, {1, 1}}},
            {"Stem/Leaf", AnimatedProperty::RotationZ, {{0, -10}, {0.5f, 10}, {1, -10}}},
            {"Stem", AnimatedProperty::Alpha, {{0, 1, KeyInterpolation::Step}, {0.5f, 0.8f}}}};
        AnimationClip cry{"Cry", 0.3f, false, {{1.0f, "OnCryingFinished"}}};
        cry.tracks = {{"Stem/Leaf", AnimatedProperty::PositionY, {{0, 0}, {1, -0.2f}}},
                      {"", AnimatedProperty::ScaleX, {{0, 1}, {1, 0.9f}}}};
        AnimatorController c;
        c.AddFloat("Speed", 1.0f).AddTrigger("Cry");
        c.AddState("Dance", dance, "Speed");
        c.AddState("Cry", cry, "Speed");
        c.AddTransition({"", "Cry", {{"Cry", AnimatorCondition::Mode::If, 0}}, false, 1.0f, 0.1f});
        c.AddTransition({"Cry", "Dance", {}, true, 1.0f, 0.2f});
        a.SetController(std::move(c));
        a.AddEventHandler("OnDancingFinished", [&a] { a.SetTrigger("Cry"); });
        a.AddEventHandler("OnCryingFinished", [cp] { ++*cp; });
    }
    runtime.EndConstruction();

    // A HUD laid out every frame: fading words, a draining fill, a touch now and then.
    GameObject& hud = runtime.CreateObject("hud");
    hud.AddComponent<Canvas>();
    CanvasGroup& group = hud.AddComponent<CanvasGroup>();
    for (int i = 0; i < 20; ++i) {
        GameObject& word = runtime.CreateObject("word", &hud.GetTransform());
        Text& text = word.AddComponent<Text>();
        text.SetText("Perfect!");
        Image& fill = runtime.CreateObject("fill", &word.GetTransform()).AddComponent<Image>();
        fill.type = Image::Type::Filled;
        (void)TweenFill(fill, 0.0f, 1.3f).SetLoops(-1, LoopType::Yoyo);
        (void)TweenAlpha(text, 0.0f, 0.9f).SetLoops(-1, LoopType::Yoyo);
    }
    (void)TweenAlpha(group, 0.2f, 2.0f).SetLoops(-1, LoopType::Yoyo);
    runtime.Tick(1.0f / 60.0f);  // warm-up: start values taken

    bench::AllocationScope scope;
    for (int frame = 0; frame < 600; ++frame) {
        if (frame % 30 == 0) {
            runtime.GetInput().QueueTouch({0, {540, 960}, TouchPhase::Began, 0.0});
        } else if (frame % 30 == 5) {
            runtime.GetInput().QueueTouch({0, {540, 960}, TouchPhase::Ended, 0.0});
        }
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(tweens.ActiveCount(), 241u);
    EXPECT_GT(callbacks, 50 * 5);
    for (ParticleEffect* e : effects) {
        EXPECT_TRUE(e->IsAlive());
        EXPECT_GT(e->ParticleCount(), 0u);
    }
    for (GameObject* leaf : leaves) {
        EXPECT_NE(leaf->GetTransform().LocalRotation(), Quaternion::Identity());
    }
}

// Short tweens started and finished during play reuse pooled records.
TEST(FrameAllocationTest, StartingTweensDuringPlayReusesThePool) {
    Runtime runtime;
    GameObject& o = runtime.CreateObject("word");
    Transform& t = o.GetTransform();
    Sequence word;
    auto show = [&] {
        word.Kill();
        word = NewSequence(t);
        word.PrependCallback([&t] {
                t.SetLocalScale({0.25f, 0.25f, 0.25f});
            })
            .Append(TweenScale(t, 1.0f, 0.1f).SetEase(Ease::OutCubic))
            .Append(TweenPositionY(t, 2.0f, 0.2f));
    };
    for (int i = 0; i < 20; ++i) {  // warm-up
        show();
        runtime.Tick(1.0f / 60.0f);
    }
    bench::AllocationScope scope;
    for (int i = 0; i < 600; ++i) {
        if (i % 7 == 0) {
            show();
        }
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

// A reward's burst: many tweens joined into one sequence, whose end sends each piece on alone,
// with other tweens and a small sequence starting around it. Built again at every showing, it
// finds the room its items grew to the first time, whatever else started in between.
TEST(FrameAllocationTest, ABurstOfJoinedTweensBuiltAgainFindsTheRoomItGrew) {
    Runtime runtime;
    GameObject& root = runtime.CreateObject("reward");
    std::vector<Transform*> gems;
    for (int i = 0; i < 60; ++i) {
        gems.push_back(&runtime.CreateObject("gem", &root.GetTransform()).GetTransform());
    }
    Sequence burst;
    Sequence caption;
    auto show = [&] {
        burst = NewSequence(root.GetTransform());
        for (Transform* gem : gems) {
            burst.Join(TweenPosition(*gem, {1.0f, 2.0f, 0.0f}, 0.3f));
        }
        burst.OnComplete([&gems] {
            for (Transform* gem : gems) {
                TweenPosition(*gem, {0.0f, 0.0f, 0.0f}, 0.2f);
            }
        });
    };
    auto play = [&] {
        show();
        for (int frame = 0; frame < 60; ++frame) {
            if (frame == 25) {
                // Still running when the next burst is built, on the record the last burst
                // grew, were records handed out as they came back.
                caption.Kill();
                caption = NewSequence(root.GetTransform());
                caption.Append(TweenScale(root.GetTransform(), 1.2f, 1.5f));
            }
            runtime.Tick(1.0f / 60.0f);
        }
    };
    play();  // the first showing grows the room
    bench::AllocationScope scope;
    for (int showing = 0; showing < 3; ++showing) {
        play();
    }
    EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
