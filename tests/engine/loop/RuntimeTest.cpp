#include "engine/loop/Runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

std::vector<std::string> gCalls;

// Start and Update are logged; `onStart` lets a test act from inside the Start step.
class Logger : public Component {
public:
    Logger(GameObject& owner, std::string tag) : Component(owner), _tag(std::move(tag)) {}
    void Start() override {
        gCalls.push_back(_tag + ":Start");
        if (onStart) {
            onStart();
        }
    }
    void Update() override { gCalls.push_back(_tag + ":Update"); }
    std::function<void()> onStart;

private:
    std::string _tag;
};

// Only Start: no per-frame work.
class StartOnly : public Component {
public:
    StartOnly(GameObject& owner, std::string tag) : Component(owner), _tag(std::move(tag)) {}
    void Start() override { gCalls.push_back(_tag + ":Start"); }

private:
    std::string _tag;
};

class Late : public Component {
public:
    using Component::Component;
    void LateUpdate() override { gCalls.push_back("late:LateUpdate"); }
};

class Fixed : public Component {
public:
    using Component::Component;
    void FixedUpdate() override {}
};

class InheritsUpdate : public Logger {
public:
    using Logger::Logger;
};

class PrivateUpdate : public Component {
public:
    using Component::Component;

private:
    void Update() override { gCalls.push_back("private:Update"); }
};

class OverloadedUpdate : public Component {
public:
    using Component::Component;
    void Update() override {}
    void Update(int) {}
};

using detail::FrameCallsOf;
static_assert(FrameCallsOf<StartOnly>() == 0);
static_assert(FrameCallsOf<Logger>() == detail::kUpdate);
static_assert(FrameCallsOf<Late>() == detail::kLateUpdate);
static_assert(FrameCallsOf<Fixed>() == detail::kFixedUpdate);
static_assert(FrameCallsOf<InheritsUpdate>() == detail::kUpdate);
// Names the runtime cannot take the address of count as overridden: visited, never skipped.
static_assert(FrameCallsOf<PrivateUpdate>() == detail::kUpdate);
static_assert(FrameCallsOf<OverloadedUpdate>() == detail::kUpdate);

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }

    template <typename T, typename... Args>
    T& Make(const char* name, bool active, Args&&... args) {
        GameObject& o = runtime.CreateObject(name);
        o.SetActive(active);
        return o.AddComponent<T>(std::forward<Args>(args)...);
    }

    Runtime runtime;
};

TEST_F(RuntimeTest, OnlyComponentsThatOverrideAFrameCallAreVisitedForIt) {
    Make<StartOnly>("idle", true, "idle");
    Make<Logger>("logger", true, "logger");
    Make<Late>("late", true);
    Make<Fixed>("fixed", true);
    GameObject& inherits = Make<InheritsUpdate>("inherits", true, "inherits").GetGameObject();
    Make<PrivateUpdate>("private", true);
    Make<StartOnly>("idle2", true, "idle2");
    const Runtime::FrameVisits visits = runtime.PerFrameVisits();
    EXPECT_EQ(visits.update, 3u);
    EXPECT_EQ(visits.lateUpdate, 1u);
    EXPECT_EQ(visits.fixedUpdate, 1u);

    runtime.Tick(0.016f);
    // Every component starts, in creation order, before the first Update of any.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"idle:Start", "logger:Start", "inherits:Start",
                                                "idle2:Start", "logger:Update", "inherits:Update",
                                                "private:Update", "late:LateUpdate"}));

    runtime.Destroy(inherits);
    runtime.Tick(0.016f);
    EXPECT_EQ(runtime.PerFrameVisits().update, 2u);
}

// b's Start enables a (made before b: the walk has passed it) and c (made after b), and makes
// d: c starts this frame, a and d the next, as a walk over every component in creation order.
TEST_F(RuntimeTest, ComponentsEnabledDuringTheStartStepStartInCreationOrder) {
    Logger& a = Make<Logger>("a", false, "a");
    Logger& b = Make<Logger>("b", true, "b");
    Logger& c = Make<Logger>("c", false, "c");
    b.onStart = [&] {
        c.GetGameObject().SetActive(true);
        a.GetGameObject().SetActive(true);
        Make<Logger>("d", true, "d");
    };
    runtime.Tick(0.016f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b:Start", "c:Start", "b:Update", "c:Update"}));
    gCalls.clear();
    runtime.Tick(0.016f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:Start", "d:Start", "a:Update", "b:Update",
                                                "c:Update", "d:Update"}));
}

TEST_F(RuntimeTest, ComponentsDestroyedBeforeTheirFirstStartNeverStart) {
    // Destroyed at the end of the frame it was made in, after that frame's Start step.
    class MakeAndDestroy : public Component {
    public:
        using Component::Component;
        void Update() override {
            if (!done) {
                done = true;
                GameObject& o = GetRuntime().CreateObject("brief");
                o.AddComponent<StartOnly>("brief");
                GetRuntime().Destroy(o);
            }
        }
        bool done = false;
    };
    Make<MakeAndDestroy>("maker", true);
    runtime.Tick(0.016f);

    // A scene loaded from inside the Start step destroys components the step has yet to reach.
    runtime.Scenes().RegisterScene("level",
                                   [&](Scene&) { Make<StartOnly>("fresh", true, "fresh"); });
    Logger& loader = Make<Logger>("loader", true, "loader");
    runtime.DontDestroyOnLoad(loader.GetGameObject());
    loader.onStart = [&] { runtime.Scenes().LoadScene("level", LoadSceneMode::Single); };
    Make<StartOnly>("doomed", true, "doomed");
    runtime.Tick(0.016f);
    runtime.Tick(0.016f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"loader:Start", "loader:Update", "fresh:Start",
                                                "loader:Update"}));
}

}  // namespace
