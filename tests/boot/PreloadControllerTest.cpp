/*
 * Drives a preload controller through whole frames of a real engine runtime and checks when the
 * gameplay scene loads, when the loading screen starts to fade and which scene is left. Boot
 * registers both scenes and loads the preload one, whose builder fills the fixture's pointers. The
 * tests then tick and compare clock times stored by two callbacks, one in the gameplay scene's
 * builder and one on the bar's finished signal. The controller pointer must be set before
 * RunUntilFading reads it.
 */
#include "boot/PreloadController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "boot/prefabs/LoadingPrefab.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/screens/LoadingUI.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The preload scene over a gameplay scene of one object, with a loading bar of a given length.
class PreloadControllerTest : public ::testing::Test {
protected:
    void Boot(float loadingSeconds) {
        runtime.Scenes().RegisterScene(boot::PreloadController::kDefaultGameplayScene,
                                       [this](engine::Scene&) {
                                           runtime.CreateObject("GameplayRoot");
                                           gameplayLoadedAt = Now();
                                       });
        runtime.Scenes().RegisterScene("Preload", [this, loadingSeconds](engine::Scene&) {
            boot::LoadingLook look;
            look.loadingSeconds = loadingSeconds;
            loading = &boot::BuildLoadingUI(runtime, boot::prefabs::Theme{}, look);
            loaded = loading->OnLoadFinished.Connect([this] { barFullAt = Now(); });
            engine::GameObject& object = runtime.CreateObject("Preload");
            auto& preload = object.AddComponent<boot::PreloadController>();
            preload._loadingUI = loading;
            controller = &preload;
        });
        runtime.Scenes().LoadScene("Preload");
    }
    [[nodiscard]] double Now() const { return runtime.GetTime().TimeSinceStartPrecise(); }
    // Frames until the fade-out starts (or the limit); the time it started.
    double RunUntilFading(double limit = 10.0) {
        // limit is a point on the runtime's clock, not a duration, so a second run in one test
        // must add its own start time. Reaching it is no failure here; the caller has to check
        // _loadingUIFadingOut.
        while (!controller->_loadingUIFadingOut && Now() < limit) {
            runtime.Tick(kFrame);
        }
        return Now();
    }

    engine::Runtime runtime;
    ui::LoadingUI* loading = nullptr;
    boot::PreloadController* controller = nullptr;
    engine::ScopedConnection loaded;
    // A negative time means the event has not happened yet, which the wait loop and the ASSERT_GE
    // checks rely on.
    double gameplayLoadedAt = -1.0;
    double barFullAt = -1.0;
};

TEST_F(PreloadControllerTest, ItsOwnSceneIsNotTheGameplaySceneAndTheLoadWaitsAFifthOfASecond) {
    Boot(2.0f);
    EXPECT_TRUE(loading->GetGameObject().ActiveInHierarchy());  // shown when made
    EXPECT_FALSE(controller->_gameplaySceneLoaded);
    while (gameplayLoadedAt < 0.0 && Now() < 2.0) {
        runtime.Tick(kFrame);
    }
    EXPECT_GE(gameplayLoadedAt, 0.2 - 1e-6);
    // Three frames are 0.05 s, so the load must land between 0.2 s and 0.25 s.
    EXPECT_LT(gameplayLoadedAt, 0.2 + 3 * kFrame);
    EXPECT_EQ(runtime.Scenes().GetActiveScene().Name(), "Preload");  // loaded next to it
    runtime.Tick(kFrame);
    EXPECT_TRUE(controller->_gameplaySceneLoaded);
}

TEST_F(PreloadControllerTest, TheFadeWaitsForWhicheverOfTheBarAndTheLoadEndsLast) {
    struct Case {
        float loadingSeconds;
        const char* waitsFor;
    };
    // A 2 s bar outlasts the load, which begins at about 0.2 s; a 0.05 s bar is full before the
    // load begins. So each case has a different last event.
    for (const Case c : {Case{2.0f, "bar"}, Case{0.05f, "scene"}}) {
        SCOPED_TRACE(c.waitsFor);
        // The runtime and its clock carry over between the cases, so the old scenes are dropped
        // and the stored times reset; otherwise the second case would read the first one's times.
        runtime.Scenes().UnloadAll();
        gameplayLoadedAt = barFullAt = -1.0;
        const double start = Now();
        Boot(c.loadingSeconds);
        const double fading = RunUntilFading(start + 10.0);
        ASSERT_TRUE(controller->_loadingUIFadingOut);
        ASSERT_GE(gameplayLoadedAt, 0.0);
        ASSERT_GE(barFullAt, 0.0);
        const double last = std::max(gameplayLoadedAt, barFullAt);
        // Compared as a std::string because == on two char pointers would compare addresses.
        EXPECT_EQ(last, std::string(c.waitsFor) == "bar" ? barFullAt : gameplayLoadedAt);
        EXPECT_GE(fading, last);
        EXPECT_LE(fading, last + 2 * kFrame);
    }
}

TEST_F(PreloadControllerTest, AfterTheFadeThePreloadSceneGoesAndTheGameplaySceneStays) {
    Boot(0.5f);
    RunUntilFading();
    // The scene is looked up before each read of loading, as the loading screen was built in that
    // scene and goes with it. Alpha must be above zero as long as the scene exists; the cap is 60
    // frames, one second.
    for (int i = 0; i < 60 && runtime.Scenes().GetSceneByName("Preload") != nullptr; ++i) {
        EXPECT_GT(loading->GetComponent<engine::CanvasGroup>()->Alpha(), 0.0f);
        runtime.Tick(kFrame);
    }
    for (int i = 0; i < 5; ++i) {
        runtime.Tick(kFrame);
    }
    EXPECT_EQ(runtime.Scenes().GetSceneByName("Preload"), nullptr);
    ASSERT_NE(runtime.Scenes().GetSceneByName(boot::PreloadController::kDefaultGameplayScene),
              nullptr);
    EXPECT_EQ(runtime.Scenes().GetActiveScene().Name(),
              boot::PreloadController::kDefaultGameplayScene);
    EXPECT_NE(runtime.Scenes().GetActiveScene().Find("GameplayRoot"), nullptr);
}

TEST_F(PreloadControllerTest, AnUnknownGameplaySceneIsSaidAndTheLoadingScreenStays) {
    runtime.Scenes().RegisterScene("Preload", [this](engine::Scene&) {
        loading = &boot::BuildLoadingUI(runtime, boot::prefabs::Theme{});
        engine::GameObject& object = runtime.CreateObject("Preload");
        controller = &object.AddComponent<boot::PreloadController>();
        controller->_gameplaySceneName = "NoSuchScene";
        controller->_loadingUI = loading;
    });
    engine::LogCapture log;
    runtime.Scenes().LoadScene("Preload");
    // 240 frames are 4 s, far beyond the 0.2 s wait before the load.
    for (int i = 0; i < 240; ++i) {
        runtime.Tick(kFrame);
    }
    EXPECT_FALSE(controller->_loadingUIFadingOut);
    EXPECT_NE(runtime.Scenes().GetSceneByName("Preload"), nullptr);
    bool said = false;
    for (const auto& line : log.Lines()) {
        said = said || line.text.find("NoSuchScene") != std::string::npos;
    }
    EXPECT_TRUE(said);
}

}  // namespace
