/*
 * Builds the plant with its real animator controllers, renders it into an offscreen target, and
 * checks that playing its animations adds nothing to the atlas's rasterisation count. The fixture
 * wires controllers, target, renderer and runtime together in that order. The test takes the count
 * after one tick as its baseline, then compares it after growing and after each dancing state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boot/AnimatorControllerLoader.h"
#include "boot/prefabs/PlantPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"
#include "platform/PosixFileSystem.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlRenderer.h"
#include "presentation/plant/AnimationController.h"
#include "presentation/plant/PlantController.h"
#include "presentation/plant/PlantDancingAnimationController.h"
#include "presentation/plant/PlantGrowAnimationController.h"

using namespace engine;
using platform::desktop::OffscreenTarget;
using platform::desktop::SdlRenderer;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The plant as the game builds it, with its shipped art and clips, drawn off screen.
class PlantArt : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it has to be set before the target is
        // opened.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::PosixFileSystem files;
        controllers = boot::AnimatorControllerLoader(files).Load(SPROUT_TEST_ANIM_DIR);
        std::string error;
        target = OffscreenTarget::Open(kWidth, kHeight, error);
        ASSERT_NE(target, nullptr) << error;
        runtime.GetScreen().SetSize(kWidth, kHeight);
        renderer = std::make_unique<SdlRenderer>(target->Renderer(), kFont);
        renderer->SetPresent(false);
        renderer->SetScreenSurface(target->Surface());
        renderer->SetArtDirectory(SPROUT_TEST_ART_DIR);
        runtime.SetRenderer(renderer.get());
        runtime.BeginConstruction();
        GameObject& cam = runtime.CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
        plant = &boot::BuildPlant(runtime, &controllers);
        runtime.EndConstruction();
    }
    void TearDown() override {
        // The runtime is a fixture member and outlives this method, so it lets go of the renderer
        // first. The renderer goes before the target whose SDL renderer it was built on, and SDL
        // itself shuts down last.
        runtime.SetRenderer(nullptr);
        renderer.reset();
        target.reset();
        SDL_Quit();
    }
    // Frames of a twentieth of a second: every clip is seen at a few hundred poses.
    void Play(float seconds) {
        // The cast drops any part frame: 13 seconds make 260 ticks.
        for (int i = 0; i < static_cast<int>(seconds * 20.0f); ++i) {
            runtime.Tick(0.05f);
        }
    }
    [[nodiscard]] std::int64_t Rasters() { return renderer->Atlas().Rasterisations(); }

    static constexpr int kWidth = 360;
    static constexpr int kHeight = 640;
    // Declared before the runtime, and so destroyed after it, because the plant is built with a
    // pointer to it.
    boot::AnimatorControllers controllers;
    Runtime runtime;
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> renderer;
    presentation::PlantController* plant = nullptr;
};

// Every part is drawn from its art, and the art is made at all the sizes the clips and the face
// scale it to before play: growing from a seed, shrinking back, every dance and crying draw
// from rasters made ahead.
TEST_F(PlantArt, EveryPartIsArtMadeAtAllItsSizesBeforePlay) {
    LogCapture log;
    // Rasters made while building or in this first frame belong to the baseline.
    runtime.Tick(0.05f);
    const std::int64_t made = Rasters();
    // With nothing rasterised, the equality checks below could pass without any art being drawn.
    EXPECT_GT(made, 0);
    std::vector<SpriteRenderer*> sprites;
    for (const GameObject* root : runtime.Scenes().GetActiveScene().RootObjects()) {
        root->GetComponentsInChildren(sprites, true);
    }
    for (const SpriteRenderer* sprite : sprites) {
        if (sprite->GetTransform().IsChildOf(plant->GetTransform())) {
            EXPECT_FALSE(sprite->spriteName.empty()) << sprite->GetGameObject().Name();
        }
    }

    presentation::PlantGrowAnimationController& grow = *plant->_growingController;
    grow.ActivateAnim();
    grow.PlayAnim();
    Play(13.0f);
    grow.PlayBackwardsFromCurrentTime(6.0f);
    Play(6.0f);
    grow.PlayAnim();
    Play(7.0f);
    EXPECT_EQ(Rasters(), made) << "growing";

    grow.DeactivateAnim();
    presentation::PlantDancingAnimationController& dance = *plant->_dancingController;
    dance.ActivateIdle(false);
    dance.PlayAnim();
    for (const char* state :
         {"Idle", "Dance0", "Dance1", "Dance2", "Dance3", "Dance4", "Dance5", "Crying"}) {
        dance._animator->Play(state, -1, 0.0f);
        // The first letter is tested first because "Idle" is too short to have an index 5. Dance5
        // runs for 122 frames, the others for 82.
        Play(state[0] == 'D' && state[5] == '5' ? 6.1f : 4.1f);
        // The baseline stays fixed, so one late raster fails every later state too; the first
        // state reported is the one that caused it.
        EXPECT_EQ(Rasters(), made) << state;
    }
    for (const LogCapture::Line& line : log.Lines()) {
        // Matches the letters anywhere in a line, so "start" would fail too.
        EXPECT_EQ(line.text.find("art"), std::string::npos) << line.text;
    }
}

}  // namespace
