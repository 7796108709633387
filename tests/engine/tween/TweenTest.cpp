#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"

using namespace engine;

namespace {

// A float the tests animate, with getter and setter lambdas that capture only a pointer.
struct Box {
    float value = 0.0f;
};

Tween Linear(TweenManager& m, Box& box, float end, float seconds) {
    Box* b = &box;
    return m.To([b] { return b->value; }, [b](float v) { b->value = v; }, end, seconds)
        .SetEase(Ease::Linear);
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    const Ease all[] = {Ease::Linear,  Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                        Ease::InCubic, Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                        Ease::OutSine, Ease::InOutSine, Ease::OutBack};
    for (Ease e : all) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_FLOAT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(Evaluate(e, -1.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(e, 2.0f), 1.0f);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutCubic, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.5f), 0.5f);
}

TEST(TweenTest, DefaultEaseIsOutQuadAndOutCubicReachesSevenEighthsAtHalfTime) {
    TweenManager m;
    Box a, b;
    Box* pa = &a;
    Box* pb = &b;
    (void)m.To([pa] { return pa->value; }, [pa](float v) { pa->value = v; }, 8.0f, 1.0f);
    (void)m.To([pb] { return pb->value; }, [pb](float v) { pb->value = v; }, 8.0f, 1.0f)
        .SetEase(Ease::OutCubic);
    m.Advance(0.5f);
    EXPECT_FLOAT_EQ(a.value, 6.0f);
    EXPECT_FLOAT_EQ(b.value, 7.0f);
}

TEST(TweenTest, SequenceTimingWithJoinsAndCallbacks) {
    TweenManager m;
    Box a, b, c;
    std::vector<std::string> log;
    Sequence s = m.NewSequence();
    s.Append(Linear(m, a, 1.0f, 1.0f))
        .Join(Linear(m, b, 10.0f, 0.5f))
        .AppendCallback([&log] { log.push_back("middle"); })
        .Append(Linear(m, c, 4.0f, 1.0f))
        .PrependCallback([&log, &c] {
            log.push_back("start");
            c.value = 2.0f;  // the last tween starts from what is there when it is reached
        })
        .OnComplete([&log] { log.push_back("complete"); });
    EXPECT_FLOAT_EQ(s.DurationSeconds(), 2.0f);
    EXPECT_TRUE(log.empty());  // nothing runs before the first tween step

    m.Advance(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_FLOAT_EQ(a.value, 0.25f);
    EXPECT_FLOAT_EQ(b.value, 5.0f);  // the joined tween runs beside the first
    m.Advance(0.5f);
    EXPECT_FLOAT_EQ(b.value, 10.0f);
    EXPECT_FLOAT_EQ(c.value, 2.0f);  // not reached yet
    m.Advance(0.25f);                // t = 1: the callback between the two steps
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle"}));
    EXPECT_FLOAT_EQ(a.value, 1.0f);
    m.Advance(0.5f);
    EXPECT_FLOAT_EQ(c.value, 3.0f);  // halfway from 2 to 4
    m.Advance(0.75f);                // past the end: clamps
    EXPECT_FLOAT_EQ(c.value, 4.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle", "complete"}));
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(TweenTest, InsertPlacesAtAGivenTimeAndIntervalsPushLaterSteps) {
    TweenManager m;
    Box a, b;
    Sequence s = m.NewSequence();
    s.AppendInterval(1.0f).Append(Linear(m, a, 1.0f, 1.0f)).Insert(0.5f, Linear(m, b, 1.0f, 1.0f));
    m.Advance(1.0f);
    EXPECT_FLOAT_EQ(a.value, 0.0f);
    EXPECT_FLOAT_EQ(b.value, 0.5f);
    m.Advance(0.5f);
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    EXPECT_FLOAT_EQ(b.value, 1.0f);
}

TEST(TweenTest, KillWithoutCompletingFiresNoOnCompleteAndKillWithCompleteDoes) {
    TweenManager m;
    Box a, b;
    int completions = 0;
    Tween t = Linear(m, a, 1.0f, 1.0f).OnComplete([&completions] { ++completions; });
    Sequence s = m.NewSequence();
    s.Append(Linear(m, b, 1.0f, 1.0f)).OnComplete([&completions] { ++completions; });
    m.Advance(0.5f);
    t.Kill();
    s.Kill();
    m.Advance(1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(a.value, 0.5f);  // stays where it stood
    EXPECT_FLOAT_EQ(b.value, 0.5f);
    EXPECT_FALSE(t.IsActive());
    t.Kill();  // a stale handle is harmless

    Tween u = Linear(m, a, 3.0f, 1.0f).OnComplete([&completions] { ++completions; });
    m.Advance(0.1f);
    u.Kill(true);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(a.value, 3.0f);
}

TEST(TweenTest, APausedTweenKeepsItsPlace) {
    TweenManager m;
    Box a;
    Tween t = Linear(m, a, 1.0f, 1.0f);
    m.Advance(0.25f);
    t.Pause();
    m.Advance(5.0f);
    EXPECT_FLOAT_EQ(a.value, 0.25f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    m.Advance(0.25f);
    EXPECT_FLOAT_EQ(a.value, 0.5f);
}

TEST(TweenTest, KillingASequenceFromItsOwnCallbackStopsItThere) {
    TweenManager m;
    Box a;
    bool completed = false;
    Sequence s = m.NewSequence();
    s.AppendCallback([&s] { s.Kill(); }).Append(Linear(m, a, 1.0f, 1.0f)).OnComplete([&completed] {
        completed = true;
    });
    m.Advance(2.0f);
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(a.value, 0.0f);
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(TweenTest, YoyoLoopsPlayEveryOtherLoopBackwards) {
    TweenManager m;
    Box a;
    int completions = 0;
    (void)Linear(m, a, 1.0f, 1.0f).SetLoops(3, LoopType::Yoyo).OnComplete([&completions] {
        ++completions;
    });
    const float expected[] = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    for (float e : expected) {
        m.Advance(0.5f);
        EXPECT_FLOAT_EQ(a.value, e);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(TweenTest, EndlessLoopsNeverCompleteAndRestartFromTheStart) {
    TweenManager m;
    Box a, b;
    bool completed = false;
    Tween restart = Linear(m, a, 1.0f, 1.0f).SetLoops(-1).OnComplete([&] { completed = true; });
    (void)Linear(m, b, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    for (int i = 0; i < 45; ++i) {
        m.Advance(0.25f);  // 11.25 s
    }
    EXPECT_NEAR(a.value, 0.25f, 1e-4f);
    EXPECT_NEAR(b.value, 0.75f, 1e-4f);  // the twelfth loop runs backwards
    EXPECT_FALSE(completed);
    EXPECT_TRUE(restart.IsActive());
}

TEST(TweenTest, EndlessRestartingSequenceRunsItsStartCallbackEveryLoop) {
    TweenManager m;
    Box pos;
    int starts = 0;
    Box* p = &pos;
    Sequence s = m.NewSequence();
    s.AppendCallback([p, &starts] {
         p->value = -1.0f;
         ++starts;
     })
        .Append(Linear(m, pos, 1.0f, 4.0f))
        .SetLoops(-1);
    m.Advance(2.0f);
    EXPECT_FLOAT_EQ(pos.value, 0.0f);
    m.Advance(3.0f);  // 5 s: one second into the second loop
    EXPECT_EQ(starts, 2);
    EXPECT_FLOAT_EQ(pos.value, -0.5f);
    m.Advance(8.0f);  // 13 s: two loop ends in one frame
    EXPECT_EQ(starts, 4);
    EXPECT_FLOAT_EQ(pos.value, -0.5f);
}

TEST(TweenTest, YoyoSequencePlaysItsTimelineBackwards) {
    TweenManager m;
    Box a, b;
    Sequence s = m.NewSequence();
    s.Append(Linear(m, a, 1.0f, 1.0f)).Join(Linear(m, b, 2.0f, 1.0f)).SetLoops(-1, LoopType::Yoyo);
    m.Advance(1.25f);
    EXPECT_FLOAT_EQ(a.value, 0.75f);
    EXPECT_FLOAT_EQ(b.value, 1.5f);
    m.Advance(1.0f);  // third loop, forward again
    EXPECT_FLOAT_EQ(a.value, 0.25f);
}

TEST(TweenTest, ATweenMadeInACallbackStartsWithTheNextFrame) {
    TweenManager m;
    Box a;
    std::vector<float> seen;
    // A countdown chain: each step starts the next from its on-complete.
    struct Chain {
        TweenManager& m;
        Box& box;
        std::vector<float>& seen;
        void Step(int left) {
            if (left == 0) {
                return;
            }
            box.value = 0.0f;
            Linear(m, box, 1.0f, 1.0f).OnComplete([this, left] {
                seen.push_back(box.value);
                Step(left - 1);
            });
        }
    } chain{m, a, seen};
    chain.Step(3);
    m.Advance(1.0f);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(a.value, 0.0f);  // the next one has not moved in this frame
    m.Advance(0.5f);
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    m.Advance(0.5f);
    m.Advance(1.0f);
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(TweenTest, PunchSwingsAwayAndReturnsExactlyToRest) {
    Runtime runtime;
    GameObject& o = runtime.CreateObject("banner");
    Transform& t = o.GetTransform();
    t.SetLocalPosition({3.0f, 4.0f, 5.0f});
    t.SetLocalEulerAngles({0, 0, 10});
    const Quaternion restRotation = t.LocalRotation();
    (void)PunchPosition(t, {0.2f, 0.2f, 0.2f}, 0.5f, 10, 1.0f);
    (void)PunchRotation(t, {0, 0, 15}, 0.5f, 6, 1.0f);
    float farthest = 0.0f;
    bool swungBack = false;
    for (int i = 0; i < 30; ++i) {
        runtime.Tick(1.0f / 60.0f);
        const float dx = t.LocalPosition().x - 3.0f;
        farthest = std::max(farthest, dx);
        swungBack = swungBack || dx < -0.01f;
    }
    EXPECT_GT(farthest, 0.15f);
    EXPECT_TRUE(swungBack);  // elasticity 1 overshoots the rest point
    runtime.Tick(0.1f);
    EXPECT_EQ(t.LocalPosition(), (Vector3{3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(t.LocalRotation(), restRotation);
    EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);
}

TEST(TweenTest, JumpHopsAndLandsOnTheTarget) {
    TweenManager m;
    Vector2 p{0, 0};
    Vector2* pp = &p;
    (void)m.Jump([pp] { return *pp; }, [pp](Vector2 v) { *pp = v; }, Vector2{10, 0}, 2.0f, 1, 1.0f);
    float highest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        m.Advance(0.1f);
        highest = std::max(highest, p.y);
    }
    EXPECT_NEAR(highest, 2.0f, 0.05f);
    EXPECT_EQ(p, (Vector2{10, 0}));
}

TEST(TweenTest, TextRevealsFromTheCurrentText) {
    TweenManager m;
    std::string text;
    std::string* tp = &text;
    auto get = [tp] { return std::string_view(*tp); };
    auto set = [tp](std::string_view v) { tp->assign(v); };
    (void)m.Text(get, set, "Loading...", 1.0f).SetEase(Ease::Linear).SetLoops(-1);
    m.Advance(0.5f);
    EXPECT_EQ(text, "Loadi");
    m.Advance(0.49f);
    EXPECT_EQ(text, "Loading...");
    m.Advance(0.11f);  // the next loop starts again from the text found at the start
    EXPECT_EQ(text, "L");

    TweenManager m2;
    text = "0123456789";
    (void)m2.Text(get, set, "Hi", 1.0f).SetEase(Ease::Linear);
    m2.Advance(0.5f);
    EXPECT_EQ(text, "H12345");  // new letters replace old ones; the old rest shrinks
    m2.Advance(0.5f);
    EXPECT_EQ(text, "Hi");
}

class TweenRuntimeTest : public ::testing::Test {
protected:
    Runtime runtime;
};

TEST_F(TweenRuntimeTest, TweensAdvanceOnInactiveObjects) {
    GameObject& o = runtime.CreateObject("hidden");
    o.SetActive(false);
    o.GetTransform().SetLocalScale({0.25f, 0.25f, 0.25f});
    (void)TweenScale(o.GetTransform(), 1.0f, 0.5f).SetEase(Ease::Linear);
    runtime.Tick(0.25f);
    EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, 0.625f);
}

TEST_F(TweenRuntimeTest, KillByTargetStopsTweensAndSequencesHoldingOne) {
    GameObject& o = runtime.CreateObject("text");
    Transform& t = o.GetTransform();
    Box other;
    TweenManager& m = runtime.Tweens();
    Sequence s = m.NewSequence();
    s.Append(TweenScale(t, 2.0f, 1.0f));
    Tween alone = TweenPositionY(t, 5.0f, 1.0f);
    Tween unrelated = Linear(m, other, 1.0f, 1.0f);
    EXPECT_TRUE(m.IsTweening(&t));
    EXPECT_EQ(m.Kill(&t), 2);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(alone.IsActive());
    EXPECT_TRUE(unrelated.IsActive());
}

TEST_F(TweenRuntimeTest, CompleteByTargetBringsTweensToTheirEnd) {
    GameObject& o = runtime.CreateObject("icon");
    int completions = 0;
    (void)TweenLocalPosition(o.GetTransform(), {0, 7, 0}, 1.0f).OnComplete([&] { ++completions; });
    runtime.Tick(0.1f);
    EXPECT_EQ(runtime.Tweens().Complete(&o.GetTransform()), 1);
    EXPECT_EQ(o.GetTransform().LocalPosition(), (Vector3{0, 7, 0}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenRuntimeTest, DestroyingTheTargetKillsItsTweensWithoutCompleting) {
    GameObject& parent = runtime.CreateObject("panel");
    GameObject& child = runtime.CreateObject("gem", &parent.GetTransform());
    GameObject& keeper = runtime.CreateObject("keeper");
    bool completed = false;
    Sequence s = runtime.Tweens().NewSequence();
    s.Append(TweenScale(keeper.GetTransform(), 2.0f, 1.0f))
        .Append(TweenPosition(child.GetTransform(), {1, 1, 1}, 1.0f))
        .OnComplete([&] { completed = true; });
    Box linked;
    Tween byLink = Linear(runtime.Tweens(), linked, 1.0f, 1.0f).SetLink(parent);
    runtime.Tick(0.5f);
    runtime.Destroy(parent);
    runtime.Tick(0.1f);  // destroyed at the end of this frame
    runtime.Tick(2.0f);  // ASan would catch a write to the freed child
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(byLink.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);
}

}  // namespace
