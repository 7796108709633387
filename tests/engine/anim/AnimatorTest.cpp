#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

// A growth model: one non-looping 2 s clip driven by "Speed", events halfway and at the end.
AnimatorController Growth() {
    AnimationClip clip{"Grow", 2.0f, false, {{0.5f, "Halfway"}, {1.0f, "OnGrowFinished"}}};
    AnimatorController c;
    c.AddFloat("Speed", 0.0f).AddState("Growing", clip, "Speed");
    return c;
}

// A dancing model: a looping dance, a cry on the "Cry" trigger that returns to the dance.
AnimatorController Dancing() {
    AnimatorController c;
    c.AddFloat("Speed", 1.0f).AddBool("Idle").AddTrigger("Cry").AddInt("DanceID");
    c.AddState("DancingRandom", {"Dance", 1.0f, true, {{1.0f, "OnDancingFinished"}}}, "Speed");
    c.AddState("Crying", {"Cry", 0.5f, false, {{1.0f, "OnCryingFinished"}}}, "Speed");
    c.AddTransition({"", "Crying", {{"Cry", AnimatorCondition::Mode::If, 0}}, false, 1.0f});
    c.AddTransition({"Crying", "DancingRandom", {}, true, 1.0f});
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    Animator& Make(AnimatorController controller) {
        GameObject& o = runtime.CreateObject("plant");
        Animator& a = o.AddComponent<Animator>();
        a.SetController(std::move(controller));
        for (const char* name :
             {"Halfway", "OnGrowFinished", "OnDancingFinished", "OnCryingFinished"}) {
            a.AddEventHandler(name, [this, name] { events.emplace_back(name); });
        }
        return a;
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            runtime.Tick(dt);
        }
    }

    Runtime runtime;
    std::vector<std::string> events;
};

TEST_F(AnimatorTest, SpeedSignPlaysForwardsBackwardsOrHoldsAndEventsFireWhenPassed) {
    Animator& a = Make(Growth());
    Frames(5);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.0f);  // "Speed" 0 holds
    a.SetFloat("Speed", 1.0f);
    Frames(6);  // 0.6 s of a 2 s clip
    EXPECT_NEAR(a.NormalizedTime(), 0.3f, 1e-5f);
    EXPECT_TRUE(events.empty());
    a.SetFloat("Speed", 2.0f);
    Frames(3);
    EXPECT_NEAR(a.NormalizedTime(), 0.6f, 1e-5f);
    EXPECT_EQ(events, (std::vector<std::string>{"Halfway"}));
    a.SetFloat("Speed", -1.0f);
    Frames(20);  // backwards past the start: clamps at 0, passing halfway again
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"Halfway", "Halfway"}));
    a.SetFloat("Speed", 1.0f);
    Frames(25);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1.0f);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(events.back(), "OnGrowFinished");
    Frames(3);  // held at the end: the end event does not repeat
    a.SetFloat("Speed", -1.0f);
    Frames(6);  // leaving the end backwards passes nothing
    EXPECT_EQ(events.size(), 4u);
    Frames(6);
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(events.back(), "Halfway");
}

TEST_F(AnimatorTest, LoopingClipsFireTheirEventsEveryLoop) {
    Animator& a = Make(Dancing());
    Frames(25);  // 2.5 loops
    EXPECT_EQ(events, (std::vector<std::string>{"OnDancingFinished", "OnDancingFinished"}));
    runtime.Tick(3.0f);  // three loop ends in one frame
    EXPECT_EQ(events.size(), 5u);
    EXPECT_TRUE(a.IsInState("DancingRandom"));
}

TEST_F(AnimatorTest, ATriggerIsConsumedByTheOneTransitionItTakes) {
    Animator& a = Make(Dancing());
    Frames(3);
    a.SetTrigger("Cry");
    EXPECT_TRUE(a.GetBool("Cry"));
    Frames(1);
    EXPECT_TRUE(a.IsInState("Crying"));
    EXPECT_FALSE(a.GetBool("Cry"));
    Frames(6);  // the 0.5 s cry ends and the dance resumes
    EXPECT_TRUE(a.IsInState("DancingRandom"));
    Frames(20);
    EXPECT_TRUE(a.IsInState("DancingRandom"));  // no second cry
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnCryingFinished"), 1);
}

TEST_F(AnimatorTest, PlayStartsANamedStateAtANormalisedTimeAndRebindStartsAfresh) {
    Animator& a = Make(Dancing());
    a.SetInteger("DanceID", 4);
    a.Play("Crying", -1, 0.5f);
    EXPECT_TRUE(a.IsInState("Crying"));
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.5f);
    a.Rebind();
    EXPECT_TRUE(a.IsInState("DancingRandom"));
    EXPECT_EQ(a.GetInteger("DanceID"), 0);
    LogCapture log;
    a.Play("Flying");
    a.SetFloat("Sped", 1.0f);
    EXPECT_TRUE(log.ContainsWarning("Animator on \"plant\": no state \"Flying\" to play."));
    EXPECT_TRUE(log.ContainsWarning("Animator on \"plant\": no float parameter \"Sped\"."));
    EXPECT_TRUE(a.IsInState("DancingRandom"));
}

TEST_F(AnimatorTest, DisablingResetsItAndADisabledAnimatorDoesNotPlay) {
    Animator& a = Make(Growth());
    a.SetFloat("Speed", 1.0f);
    Frames(4);
    a.SetEnabled(false);
    Frames(4);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.0f);
    a.SetEnabled(true);
    a.keepStateOnDisable = true;
    a.SetFloat("Speed", 1.0f);
    Frames(4);
    a.GetGameObject().SetActive(false);
    Frames(4);
    a.GetGameObject().SetActive(true);
    EXPECT_NEAR(a.NormalizedTime(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, AnEventHandlerMayHideTheModelMidFrame) {
    Animator& a = Make(Growth());
    a.AddEventHandler("OnGrowFinished", [&a] { a.GetGameObject().SetActive(false); });
    a.SetFloat("Speed", 1.0f);
    runtime.Tick(5.0f);
    EXPECT_FALSE(a.GetGameObject().ActiveSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"Halfway", "OnGrowFinished"}));
    Frames(3);
    EXPECT_EQ(events.size(), 2u);
}

// The model's own script takes the clip's events, as scripts beside an animator do.
class GrowthScript : public Component {
public:
    using Component::Component;
    void Awake() override {
        GetGameObject().GetComponent<Animator>()->AddEventHandler("OnGrowFinished", this,
                                                                  &GrowthScript::OnGrowFinished);
    }
    void OnGrowFinished() { ++finished; }
    int finished = 0;
};

TEST_F(AnimatorTest, ClipEventsReachHandlersOfComponentsOnTheSameObject) {
    Animator& a = Make(Growth());
    auto& script = a.GetGameObject().AddComponent<GrowthScript>();
    a.SetFloat("Speed", 1.0f);
    Frames(25);
    EXPECT_EQ(script.finished, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"Halfway", "OnGrowFinished"}));
}

}  // namespace
