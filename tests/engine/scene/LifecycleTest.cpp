/*
 * Checks the order and timing of component callbacks, along with parenting, scene loading and
 * deferred destruction. Most tests attach probes that append each callback to one global list, act
 * on objects or tick the runtime, and compare the list. Creating, activating and deactivating call
 * back at once, whereas Start, the updates, Destroy and background scene loads wait for a tick.
 * Tests clear the list partway to leave setup calls out of the comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

// Shared by all probes, so it shows the order across objects. It outlives each test, which is why
// the fixture clears it in SetUp.
std::vector<std::string> gCalls;

// Logs each lifecycle callback as tag:callback, so several probes can be told apart in one list.
class Probe : public Component {
public:
    Probe(GameObject& owner, std::string tag) : Component(owner), _tag(std::move(tag)) {}
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* what) { gCalls.push_back(_tag + ":" + what); }
    std::string _tag;
};

// Finds its sibling in Awake: only works if Awake waits for the whole template.
class Finder : public Component {
public:
    using Component::Component;
    // Looks once only; found stays null if the Probe has not been added by then.
    void Awake() override { found = GetComponent<Probe>(); }
    Probe* found = nullptr;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    Runtime runtime;
};

TEST_F(LifecycleTest, CallsRunInOrderAndStartPrecedesTheFirstUpdate) {
    GameObject& o = runtime.CreateObject("o");
    o.AddComponent<Probe>("a");
    // On an active object both calls run inside AddComponent; Start waits for the first tick.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    gCalls.clear();
    runtime.Tick(0.016f);
    runtime.Tick(0.016f);
    // Start appears once although there are two ticks.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate", "a:Update",
                                                "a:LateUpdate"}));
    gCalls.clear();
    o.SetActive(false);
    runtime.Tick(0.016f);  // inactive: no updates
    o.SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:OnDisable", "a:OnEnable"}));  // no second Awake
}

TEST_F(LifecycleTest, AwakeWaitsForInactiveObjectsAndWholeTemplates) {
    // Finder is added before Probe on purpose: if Awake ran as each component was added, it would
    // find nothing. The child is made inactive before it gets its probe, so that probe has no
    // Awake yet.
    Prefab prefab{"thing", [](GameObject& root) {
                      root.AddComponent<Finder>();
                      root.AddComponent<Probe>("p");
                      GameObject& child =
                          root.GetRuntime().CreateObject("child", &root.GetTransform());
                      child.SetActive(false);
                      child.AddComponent<Probe>("c");
                  }};
    GameObject& thing = runtime.Instantiate(prefab);
    EXPECT_NE(thing.GetComponent<Finder>()->found, nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    gCalls.clear();
    // The first activation brings the postponed Awake, followed by OnEnable.
    thing.GetTransform().GetChild(0).GetGameObject().SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsParents) {
    GameObject& parent = runtime.CreateObject("parent");
    GameObject& child = runtime.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Probe>("c");
    parent.SetActive(false);
    // ActiveSelf is the object's own flag and ignores the parent; ActiveInHierarchy needs the
    // parents to be active too.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The search passes over inactive objects unless the argument is true.
    EXPECT_EQ(parent.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(parent.GetComponentInChildren<Probe>(true), nullptr);
    gCalls.clear();
    parent.SetActive(true);
    // The child had its Awake when the probe was added, so only OnEnable comes again.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c:OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject& parent = runtime.CreateObject("parent");
    parent.AddComponent<Probe>("p");
    GameObject& child = runtime.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Probe>("c");
    runtime.Tick(0.016f);
    gCalls.clear();

    // Destroys its victim from inside Update, in the middle of a frame. The pointer is cleared
    // straight away, so a later Update cannot use an object that is gone by then.
    class Killer : public Component {
    public:
        using Component::Component;
        GameObject* victim = nullptr;
        void Update() override {
            if (victim != nullptr) {
                GetRuntime().Destroy(*victim);
                victim = nullptr;
            }
        }
    };
    runtime.CreateObject("killer").AddComponent<Killer>().victim = &parent;
    gCalls.clear();
    runtime.Tick(0.016f);
    // The victim still updated and late-updated in its last frame, then went, children first.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p:Update", "c:Update", "p:LateUpdate",
                                                "c:LateUpdate", "c:OnDisable", "c:OnDestroy",
                                                "p:OnDisable", "p:OnDestroy"}));
    // Once the tick returns, the object has left the scene as well as had its callbacks.
    EXPECT_EQ(runtime.Scenes().GetActiveScene().Find("parent"), nullptr);
}

TEST_F(LifecycleTest, ReparentKeepsWorldOrLocalPlacement) {
    GameObject& a = runtime.CreateObject("a");
    a.GetTransform().SetPosition({10, 0, 0});
    a.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& b = runtime.CreateObject("b");
    b.GetTransform().SetPosition({12, 4, 0});
    // Keeping the world position means working out a new local one: (12 - 10, 4 - 0) divided by
    // the parent's scale of 2 gives (1, 2).
    b.GetTransform().SetParent(&a.GetTransform(), true);
    EXPECT_EQ(b.GetTransform().Position(), (Vector3{12, 4, 0}));
    EXPECT_EQ(b.GetTransform().LocalPosition(), (Vector3{1, 2, 0}));
    GameObject& c = runtime.CreateObject("c");
    c.GetTransform().SetLocalPosition({1, 1, 0});
    // Here the local position stays and the world one follows from the parent: 10 + 2 * 1 = 12 and
    // 0 + 2 * 1 = 2.
    c.GetTransform().SetParent(&a.GetTransform(), false);
    EXPECT_EQ(c.GetTransform().LocalPosition(), (Vector3{1, 1, 0}));
    EXPECT_EQ(c.GetTransform().Position(), (Vector3{12, 2, 0}));
}

TEST_F(LifecycleTest, KeptObjectsSurviveASingleSceneLoad) {
    runtime.Scenes().RegisterScene("level", [](Scene&) {});
    // Makes level the active scene first, so both objects below are created in it and the second
    // load has something to replace.
    runtime.Scenes().LoadScene("level", LoadSceneMode::Single);
    GameObject& keep = runtime.CreateObject("keep");
    keep.AddComponent<Probe>("k");
    runtime.DontDestroyOnLoad(keep);
    runtime.CreateObject("drop").AddComponent<Probe>("d");
    gCalls.clear();
    runtime.Scenes().LoadScene("level", LoadSceneMode::Single);
    // Only the dropped object is torn down; the kept one logs nothing during the load, and is
    // found in the persistent scene afterwards.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"d:OnDisable", "d:OnDestroy"}));
    EXPECT_NE(runtime.Scenes().PersistentScene().Find("keep"), nullptr);
}

TEST_F(LifecycleTest, BackgroundLoadCompletesOnALaterFrame) {
    int built = 0;
    // The builder runs when the load completes, not when it is registered or requested, so built
    // counts completed loads.
    runtime.Scenes().RegisterScene("gameplay", [&](Scene& scene) {
        ++built;
        EXPECT_EQ(&runtime.Scenes().GetActiveScene(), &scene);  // builder's objects land here
        runtime.CreateObject("thing");
    });
    std::vector<LoadSceneMode> notified;
    auto c = runtime.Scenes().sceneLoaded.Connect(
        [&](Scene&, LoadSceneMode mode) { notified.push_back(mode); });
    // The request only queues the load: the operation is not done and nothing is built until a
    // frame has run.
    auto op = runtime.Scenes().LoadSceneAsync("gameplay", LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(built, 0);
    runtime.Tick(0.016f);  // requested before this frame: completes at its end
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(built, 1);
    // One notification, carrying the mode that was asked for.
    EXPECT_EQ(notified, (std::vector<LoadSceneMode>{LoadSceneMode::Additive}));
    EXPECT_NE(runtime.Scenes().GetSceneByName("gameplay"), nullptr);

    // Unloading is deferred in the same way and takes effect in the next tick.
    auto unload = runtime.Scenes().UnloadSceneAsync("gameplay");
    ASSERT_NE(unload, nullptr);
    runtime.Tick(0.016f);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(runtime.Scenes().GetSceneByName("gameplay"), nullptr);
    // A name that was never registered gives a null operation, so callers must check before using
    // it.
    EXPECT_EQ(runtime.Scenes().LoadSceneAsync("missing"), nullptr);
}

TEST(Runtime, TickingAThousandObjectsAllocatesNothing) {
    class Mover : public Component {
    public:
        using Component::Component;
        void Update() override {
            // Moves every object in each frame, so the measurement covers transform writes as well
            // as the bare Update calls.
            GetTransform().SetLocalPosition(GetTransform().LocalPosition() + Vector3{0, 0.01f, 0});
        }
    };
    Runtime runtime;
    for (int i = 0; i < 1000; ++i) {
        runtime.CreateObject("o").AddComponent<Mover>();
    }
    runtime.Tick(0.016f);  // Start calls
    // Opened after the first tick, so creating the objects and their Start step are not counted;
    // the 100 ticks that follow must not allocate at all.
    bench::AllocationScope scope;
    for (int i = 0; i < 100; ++i) {
        runtime.Tick(0.016f);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
