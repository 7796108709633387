/*
 * Drives an Animator through runtime frames and checks its state, its normalised time, the events
 * it fires and the pose it writes. Builder functions make the controllers; Make() attaches one to
 * a new object and sends named clip events into the shared events list, and Frames() ticks the
 * runtime to move everything on. The pose tests reuse that fixture with a small object hierarchy
 * and read transforms and sprite colour back after ticking. Parameters set between frames show
 * their effect after the next tick, so the order of set, tick and expect matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/view/SpriteRenderer.h"

using namespace engine;

namespace {

// A growth model: one non-looping 2 s clip driven by "Speed", events halfway and at the end.
AnimatorController Growth() {
    // Event times are fractions of the clip, not seconds: at speed 1, 0.5 is reached after 1 s and
    // 1.0 after 2 s.
    AnimationClip clip{"Grow", 2.0f, false, {{0.5f, "Halfway"}, {1.0f, "OnGrowFinished"}}};
    AnimatorController c;
    c.AddFloat("Speed", 0.0f).AddState("Growing", clip, "Speed");
    return c;
}

// A dancing model: a looping dance, a cry on the "Cry" trigger that returns to the dance.
AnimatorController Dancing() {
    AnimatorController c;
    c.AddFloat("Speed", 1.0f).AddBool("Idle").AddTrigger("Cry").AddInt("DanceID");
    // Added first, so it is the state the animator starts in and the one Rebind returns to.
    c.AddState("DancingRandom", {"Dance", 1.0f, true, {{1.0f, "OnDancingFinished"}}}, "Speed");
    c.AddState("Crying", {"Cry", 0.5f, false, {{1.0f, "OnCryingFinished"}}}, "Speed");
    c.AddTransition({"", "Crying", {{"Cry", AnimatorCondition::Mode::If, 0}}, false, 1.0f});
    // Has no condition: leaving depends on the exit time alone, 1.0 being the end of the cry.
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
            // The captured pointer refers to a string literal, so it outlives the loop. Names a
            // clip does not use never arrive, which lets one list serve both controllers.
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
    // 0.3 s at speed 2 covers 0.6 s of the 2 s clip, so time goes from 0.3 to 0.6 and crosses 0.5
    // once.
    a.SetFloat("Speed", 2.0f);
    Frames(3);
    EXPECT_NEAR(a.NormalizedTime(), 0.6f, 1e-5f);
    EXPECT_EQ(events, (std::vector<std::string>{"Halfway"}));
    a.SetFloat("Speed", -1.0f);
    Frames(20);  // backwards past the start: clamps at 0, passing halfway again
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"Halfway", "Halfway"}));
    // 25 frames are 2.5 s, more than the clip: time stops at 1, and the two events on the way
    // bring the total to four.
    a.SetFloat("Speed", 1.0f);
    Frames(25);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1.0f);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(events.back(), "OnGrowFinished");
    Frames(3);  // held at the end: the end event does not repeat
    // Six frames go from 1.0 to 0.7, short of the halfway event; six more reach 0.4 and cross it.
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
    // From 2.5 loops to 5.5 the time passes 3, 4 and 5, so one long frame must fire three events,
    // not one.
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
    // Rebind resets parameters as well as the state, so the 4 set above reads as the default 0
    // again.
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
    // With keepStateOnDisable not yet set, disabling rewinds the clip and puts "Speed" back to its
    // default 0, which is why the test sets the speed again after enabling.
    a.SetEnabled(false);
    Frames(4);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.0f);
    a.SetEnabled(true);
    a.keepStateOnDisable = true;
    a.SetFloat("Speed", 1.0f);
    // 0.4 s of a 2 s clip is 0.2, and the four frames with the object inactive must add nothing to
    // it.
    Frames(4);
    a.GetGameObject().SetActive(false);
    Frames(4);
    a.GetGameObject().SetActive(true);
    EXPECT_NEAR(a.NormalizedTime(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, AnEventHandlerMayHideTheModelMidFrame) {
    Animator& a = Make(Growth());
    // Joins the recording handler Make() registered for the same event. The 5 s frame passes both
    // clip events, and both names must be recorded although the object goes inactive within that
    // frame.
    a.AddEventHandler("OnGrowFinished", [&a] { a.GetGameObject().SetActive(false); });
    a.SetFloat("Speed", 1.0f);
    runtime.Tick(5.0f);
    EXPECT_FALSE(a.GetGameObject().ActiveSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"Halfway", "OnGrowFinished"}));
    Frames(3);
    EXPECT_EQ(events.size(), 2u);
}

// Numbers from a damaged file or a runaway script: the animator holds or moves boundedly.
TEST_F(AnimatorTest, AbsurdSpeedsAndTimesNeverLeaveTheClip) {
    Animator& a = Make(Dancing());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One animator goes through the whole list, so a speed that spoiled its stored time would show
    // in the next case too.
    for (const float speed : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), nan}) {
        a.SetFloat("Speed", speed);
        events.clear();
        Frames(2);
        EXPECT_TRUE(std::isfinite(a.NormalizedTime())) << speed;
        // Two frames at no more than 65 events each. Firing one event per loop at 1e30 would keep
        // a frame busy practically forever.
        EXPECT_LE(events.size(), 2u * 65u) << speed;
    }
    a.SetFloat("Speed", 1.0f);
    for (const float time : {nan, 1e30f, -1e30f}) {
        // The looping dance is checked after a frame and has to stay within 2 of zero, while the
        // non-looping cry must lie from 0 to 1 straight after Play.
        a.Play("DancingRandom", -1, time);
        Frames(1);
        EXPECT_TRUE(std::isfinite(a.NormalizedTime())) << time;
        EXPECT_LT(std::fabs(a.NormalizedTime()), 2.0f) << time;
        a.Play("Crying", -1, time);
        EXPECT_GE(a.NormalizedTime(), 0.0f) << time;
        EXPECT_LE(a.NormalizedTime(), 1.0f) << time;
    }
}

// The model's own script takes the clip's events, as scripts beside an animator do.
class GrowthScript : public Component {
public:
    using Component::Component;
    void Awake() override {
        // The result is used directly, so the Animator must be on the object before this script;
        // the test calls Make() first for that reason.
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

// A model to pose: "plant" > "Stem" (a sprite) > "Leaf".
class AnimatorPoseTest : public AnimatorTest {
protected:
    AnimatorPoseTest() {
        runtime.BeginConstruction();
        plant = &runtime.CreateObject("plant");
        stem = &runtime.CreateObject("Stem", &plant->GetTransform());
        leaf = &runtime.CreateObject("Leaf", &stem->GetTransform());
        sprite = &stem->AddComponent<SpriteRenderer>();
        // This colour and the scale of 2 below are the rest values. The cross-fade test expects
        // them wherever a clip has no track for the property, so changing them changes its sums.
        sprite->color = {0.5f, 0.5f, 0.5f, 0.5f};
        stem->GetTransform().SetLocalScale({2, 2, 2});
        animator = &plant->AddComponent<Animator>();
        runtime.EndConstruction();
        for (const char* name : {"OnGrowFinished", "OnCryingFinished"}) {
            animator->AddEventHandler(name, [this, name] { events.emplace_back(name); });
        }
    }

    struct Pose {
        float stemScaleY;
        float leafAngle;
        float stemAlpha;
    };
    [[nodiscard]] Pose Now() const {
        return {stem->GetTransform().LocalScale().y, leaf->GetTransform().LocalEulerAngles().z,
                sprite->color.a};
    }

    GameObject* plant = nullptr;
    GameObject* stem = nullptr;
    GameObject* leaf = nullptr;
    SpriteRenderer* sprite = nullptr;
    Animator* animator = nullptr;
};

AnimationTrack Keys(std::string path, AnimatedProperty property, std::vector<Keyframe> keys) {
    return {std::move(path), property, std::move(keys)};
}

// Key times run from 0 to 1 over the 2 s clip, so a 0.1 s frame at speed 1 moves 0.05. The alpha
// step at 0.525 falls between frame 10 at 0.5 and frame 11 at 0.55.
AnimatorController PosedGrowth() {
    AnimationClip clip{"Grow", 2.0f, false, {{1.0f, "OnGrowFinished"}}};
    clip.tracks = {
        Keys("Stem", AnimatedProperty::ScaleY, {{0, 0}, {1, 1}}),
        Keys("Stem/Leaf", AnimatedProperty::RotationZ,
             {{0, 0, KeyInterpolation::Smooth}, {0.6f, 90, KeyInterpolation::Smooth}, {1, 45}}),
        // Between frames: a step exactly on a frame's time is a coin toss of rounding either way.
        Keys("Stem", AnimatedProperty::Alpha, {{0, 0, KeyInterpolation::Step}, {0.525f, 1}}),
    };
    AnimatorController c;
    c.AddFloat("Speed", 0.0f).AddState("Growing", clip, "Speed");
    return c;
}

TEST_F(AnimatorPoseTest, ANegativeSpeedPlaysTheForwardPoseInReverse) {
    animator->SetController(PosedGrowth());
    runtime.Tick(0.1f);  // "Speed" 0: the first key's pose
    EXPECT_FLOAT_EQ(Now().stemScaleY, 0.0f);
    EXPECT_FLOAT_EQ(Now().stemAlpha, 0.0f);
    EXPECT_FLOAT_EQ(stem->GetTransform().LocalScale().x, 2.0f);  // not animated: left alone
    animator->SetFloat("Speed", 1.0f);
    // Entry i is the pose after i forward frames, 21 entries in all with the starting pose.
    std::vector<Pose> forward{Now()};
    for (int i = 0; i < 20; ++i) {
        runtime.Tick(0.1f);
        forward.push_back(Now());
    }
    EXPECT_NEAR(forward[10].stemScaleY, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(forward[10].stemAlpha, 0.0f);
    EXPECT_FLOAT_EQ(forward[11].stemAlpha, 1.0f);
    EXPECT_NEAR(forward[12].leafAngle, 90.0f, 1e-3f);
    EXPECT_EQ(events, (std::vector<std::string>{"OnGrowFinished"}));
    animator->SetFloat("Speed", -1.0f);
    // Starts at 19 because the first backward frame goes from 1.0 to 0.95, the pose stored there,
    // and ends on the starting pose.
    for (int i = 19; i >= 0; --i) {
        runtime.Tick(0.1f);
        EXPECT_NEAR(Now().stemScaleY, forward[i].stemScaleY, 1e-5f) << i;
        EXPECT_NEAR(Now().leafAngle, forward[i].leafAngle, 1e-3f) << i;
        EXPECT_FLOAT_EQ(Now().stemAlpha, forward[i].stemAlpha) << i;
    }
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(AnimatorPoseTest, ATransitionCrossFadesThePoseOverItsDuration) {
    // Tracks with one key hold a constant, so the changes checked below come from the fade alone.
    // ScaleX is in the dance only and ColorR in the cry only, which brings the rest values into
    // the blend.
    AnimationClip dance{"Dance", 1.0f, true, {}};
    dance.tracks = {Keys("Stem", AnimatedProperty::PositionX, {{0, 0}}),
                    Keys("Stem/Leaf", AnimatedProperty::RotationZ, {{0, 350}}),
                    Keys("Stem", AnimatedProperty::ScaleX, {{0, 4}})};
    AnimationClip cry{"Cry", 2.0f, false, {{1.0f, "OnCryingFinished"}}};
    cry.tracks = {Keys("Stem", AnimatedProperty::PositionX, {{0, 2}}),
                  Keys("Stem/Leaf", AnimatedProperty::RotationZ, {{0, 10}}),
                  Keys("Stem", AnimatedProperty::ColorR, {{0, 1}})};
    AnimatorController c;
    c.AddTrigger("Cry").AddState("Dance", dance).AddState("Crying", cry);
    AnimatorTransition toCry{"", "Crying", {{"Cry", AnimatorCondition::Mode::If, 0}}};
    toCry.durationSeconds = 1.0f;
    c.AddTransition(toCry);
    animator->SetController(std::move(c));
    Frames(3);
    EXPECT_FLOAT_EQ(stem->GetTransform().LocalScale().x, 4.0f);
    animator->SetTrigger("Cry");
    Frames(1);  // taken: the new state plays, the pose is still all the old one
    EXPECT_TRUE(animator->IsInState("Crying"));
    EXPECT_FLOAT_EQ(animator->TransitionProgress(), 0.0f);
    EXPECT_FLOAT_EQ(stem->GetTransform().LocalPosition().x, 0.0f);
    // Five 0.1 s frames are half of the 1 s fade: position from 0 to 2 gives 1, and scale from 4
    // to the rest value 2 gives 3.
    Frames(5);
    EXPECT_NEAR(animator->TransitionProgress(), 0.5f, 1e-5f);
    const Transform& t = stem->GetTransform();
    EXPECT_NEAR(t.LocalPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.LocalScale().x, 3.0f, 1e-5f);  // Crying leaves it at rest, 2
    EXPECT_NEAR(sprite->color.r, 0.75f, 1e-5f);  // from rest 0.5
    // 350° to 10° the short way, through 0°.
    EXPECT_NEAR(std::remainder(leaf->GetTransform().LocalEulerAngles().z, 360.0f), 0.0f, 1e-3f);
    Frames(5);
    EXPECT_FLOAT_EQ(animator->TransitionProgress(), 1.0f);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 2.0f);
    EXPECT_NEAR(leaf->GetTransform().LocalEulerAngles().z, 10.0f, 1e-3f);
    // The cry has been running since the fade began, but is only about 1 s into its 2 s.
    EXPECT_TRUE(events.empty());
    Frames(12);  // the 2 s cry ends
    EXPECT_EQ(events, (std::vector<std::string>{"OnCryingFinished"}));
}

TEST_F(AnimatorPoseTest, APathThatDoesNotResolveWarnsOnceAndTheRestStillPlays) {
    AnimationClip clip{"Grow", 1.0f, false, {}};
    // Two tracks share the missing path yet may cause just one warning. The leaf does exist but
    // has no sprite to colour, which is a warning of its own.
    clip.tracks = {Keys("Stem/Bud", AnimatedProperty::PositionX, {{0, 0}, {1, 1}}),
                   Keys("Stem/Bud", AnimatedProperty::PositionY, {{0, 0}, {1, 1}}),
                   Keys("Stem/Leaf", AnimatedProperty::Alpha, {{0, 0}, {1, 1}}),
                   Keys("Stem", AnimatedProperty::ScaleY, {{0, 0}, {1, 1}})};
    AnimatorController c;
    c.AddState("Growing", clip);
    // Starts before SetController, so a warning given as early as that call is counted too.
    LogCapture log;
    animator->SetController(std::move(c));
    Frames(5);
    // Disabling rewinds the clip, so the one frame after enabling gives a scale of 0.1 and not
    // 0.6. Starting again must not repeat the warnings.
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    Frames(1);
    const std::string missing =
        "Animator on \"plant\": clip \"Grow\" animates \"Stem/Bud\", which is not below "
        "\"plant\"; the track is skipped.";
    EXPECT_EQ(log.Count(missing), 1);
    EXPECT_EQ(log.Count("Animator on \"plant\": clip \"Grow\" animates the colour of "
                        "\"Stem/Leaf\", which has no SpriteRenderer; the track is skipped."),
              1);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_NEAR(stem->GetTransform().LocalScale().y, 0.1f, 1e-5f);

    // A child added later is bound by a rebind; one freed while bound is let go.
    GameObject& bud = runtime.CreateObject("Bud", &stem->GetTransform());
    // Both "Stem/Bud" tracks now find their object. Time starts again from 0, so five frames of
    // the 1 s clip give 0.5.
    animator->Rebind();
    Frames(5);
    EXPECT_NEAR(bud.GetTransform().LocalPosition().y, 0.5f, 1e-5f);
    // The fixture's stem pointer must not be used after this, so the test reads just the log from
    // here on.
    runtime.Destroy(*stem);
    Frames(5);
    EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
