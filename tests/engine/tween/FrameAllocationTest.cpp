#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"

using namespace engine;

namespace {

// A level's worth of animation: endless yoyo and restarting tweens, sequences with callbacks,
// punches, hops and typed text, all running for ten seconds of frames.
TEST(FrameAllocationTest, RunningTweensAllocateNothingPerFrame) {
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
    ASSERT_EQ(tweens.ActiveCount(), 200u);
    runtime.Tick(1.0f / 60.0f);  // warm-up: start values taken

    bench::AllocationScope scope;
    for (int frame = 0; frame < 600; ++frame) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(tweens.ActiveCount(), 200u);
    EXPECT_GT(callbacks, 50 * 5);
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

}  // namespace
