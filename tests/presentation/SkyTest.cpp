/*
 * Checks how the sky blender picks the next sky and moves the shown material towards it, what the
 * shipped skies contain, and that a billboard turns with the camera. The blender writes into a
 * material owned by the test scene, so the tests read its colours, floats and textures there after
 * each step. Skies change by themselves when the camera has its controller; otherwise a test calls
 * SetSkybox and ticks through the blend.
 */
#include <gtest/gtest.h>

#include "boot/prefabs/FeedbackPrefabs.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"
#include "presentation/sky/BlendeableSkyboxs.h"
#include "presentation/sky/CameraController.h"
#include "presentation/sky/LookAtCamera.h"
#include "presentation/sky/SkyboxBlendProperties.h"

namespace {

using presentation::BlendeableSkyboxs;

// Gives a sky one property of each kind the blend treats differently. The texture value is derived
// from the name, so "day" carries "day_sun" and a test can tell whose texture is shown.
engine::Material Sky(const char* name, engine::Color top, float level, float stars) {
    engine::Material m(name);
    m.SetColor("_TopColor", top);
    m.SetFloat("_Level", level);
    m.SetFloat("_EnableStars", stars);
    m.SetTexture("_SunTexture", std::string(name) + "_sun");
    return m;
}

// A camera with the sky blender below it, as the gameplay scene has it.
struct SkyScene {
    engine::Runtime runtime;
    BlendeableSkyboxs* sky = nullptr;
    engine::Material current{"Skybox"};
    // Names the properties to blend, a colour and a float. The stars flag is in neither list.
    presentation::SkyboxBlendProperties config{{"_TopColor"}, {"_Level"}};

    // With the camera's controller the changes start with the scene; without, the test makes them.
    explicit SkyScene(std::vector<engine::Material> skies, bool changing = true,
                      float blendTime = 1.0f) {
        runtime.BeginConstruction();
        engine::GameObject& cam = runtime.CreateObject("Main Camera");
        cam.AddComponent<engine::Camera>();
        if (changing) {
            cam.AddComponent<presentation::CameraController>();
        }
        engine::GameObject& holder = runtime.CreateObject("Sky", &cam.GetTransform());
        sky = &holder.AddComponent<BlendeableSkyboxs>();
        // The fields are filled in before the first tick, so the component finds its skies, target
        // material and config when it starts.
        sky->_SkyboxMats = std::move(skies);
        sky->_currentSkyboxMat = &current;
        sky->_config = &config;
        sky->blendTime = blendTime;
        runtime.EndConstruction();
    }
    // Steps of 0.1 s make the frame count readable as progress: with the default blend time of 1
    // s, four frames are 0.4 of the way.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Tick(0.1f);
        }
    }
};

TEST(Sky, TheNextSkyIsNeverTheOneShownAndTwoSkiesAlternate) {
    SkyScene four({Sky("a", {}, 0, 0), Sky("b", {}, 0, 0), Sky("c", {}, 0, 0), Sky("d", {}, 0, 0)});
    for (int id = 0; id < 4; ++id) {
        // A plain draw over four skies would return the current one about once in four tries, so
        // 200 draws for each id leave such a slip almost no chance to pass unseen.
        for (int i = 0; i < 200; ++i) {
            const std::int32_t next = four.sky->GetRandomIndex(id, 4);
            ASSERT_NE(next, id);
            ASSERT_GE(next, 0);
            ASSERT_LT(next, 4);
        }
    }
    SkyScene two({Sky("a", {}, 0, 0), Sky("b", {}, 0, 0)});
    // Starts with the id before any frame and grows only when the id changes, so the list holds
    // the order of skies and not one entry per frame. Sixty frames are 6 s, room for several
    // blends of 1 s.
    std::vector<std::int32_t> ids{two.sky->id};
    for (int i = 0; i < 60; ++i) {
        two.Frames(1);
        if (two.sky->id != ids.back()) {
            ids.push_back(two.sky->id);
        }
    }
    ASSERT_GE(ids.size(), 4u);
    // With two skies the only choice is the other one, so even positions hold 0 and odd ones 1.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], static_cast<std::int32_t>(i % 2));
    }
}

TEST(Sky, SwitchesFlipAtTheFirstStepOthersBlendAndStarsChangeOnlyAtTheEnd) {
    SkyScene s({Sky("day", {0, 0, 0, 1}, 0.0f, 0.0f), Sky("night", {1, 1, 1, 1}, 0.5f, 1.0f),
                Sky("dusk", {1, 0, 0, 1}, 1.0f, 0.0f)},
               false);
    s.runtime.Tick(0.0f);  // the scene starts: a copy of sky 0
    EXPECT_EQ(s.current.GetTexture("_SunTexture"), "day_sun");
    s.sky->SetSkybox(0, 1);  // to night
    // No frame has run since the call, so the texture must change with SetSkybox itself.
    EXPECT_EQ(s.current.GetTexture("_SunTexture"), "night_sun");
    s.Frames(4);                                             // 0.4 of the way
    EXPECT_NEAR(s.current.GetFloat("_Level"), 0.2f, 1e-4f);  // 0 → 0.5, linear
    EXPECT_NEAR(s.current.GetColor("_TopColor").r, 0.4f, 1e-4f);
    EXPECT_EQ(s.current.GetFloat("_EnableStars"), 0.0f);
    // Twelve frames in all are 1.2 s, past the end of the blend, where the stars flag and the id
    // take their new values.
    s.Frames(8);
    EXPECT_EQ(s.current.GetFloat("_EnableStars"), 1.0f);
    EXPECT_EQ(s.sky->id, 1);

    s.sky->SetSkybox(1, 2);  // to dusk: 1 is a switch
    s.Frames(1);
    // A blend would stand at 0.55 after one frame of the way from 0.5 to 1; a target of 1 is taken
    // over at once instead. The stars still show night's value, as dusk's 0 waits for the end.
    EXPECT_EQ(s.current.GetFloat("_Level"), 1.0f);
    EXPECT_EQ(s.current.GetFloat("_EnableStars"), 1.0f);
}

TEST(Sky, WithOneSkyOrNoneTheSkyStaysAsItIs) {
    SkyScene one({Sky("only", {0.2f, 0.3f, 0.4f, 1}, 0.3f, 0)});
    // Three seconds with the controller present, three times the blend time, in which a change
    // would have shown.
    one.Frames(30);
    EXPECT_EQ(one.sky->id, 0);
    EXPECT_EQ(one.current.GetColor("_TopColor"), (engine::Color{0.2f, 0.3f, 0.4f, 1}));
    SkyScene none({});
    none.Frames(30);
    EXPECT_EQ(none.sky->id, 0);
}

TEST(Sky, TheShippedSkiesAreFourWithStarsOnlyAtNight) {
    const std::vector<engine::Material> skies = boot::MakeSkies();
    ASSERT_EQ(skies.size(), 4u);
    for (std::size_t i = 0; i < skies.size(); ++i) {
        EXPECT_EQ(skies[i].GetFloat("_EnableStars"), i == 2 ? 1.0f : 0.0f) << skies[i].Name();
        for (const char* slot : BlendeableSkyboxs::kTextureSlots) {
            EXPECT_TRUE(skies[i].HasTexture(slot)) << skies[i].Name() << " " << slot;
        }
    }
}

TEST(Billboard, FacesTheWayTheCameraLooks) {
    engine::Runtime runtime;
    engine::GameObject& cam = runtime.CreateObject("Main Camera");
    cam.AddComponent<engine::Camera>();
    cam.GetTransform().SetLocalEulerAngles({10.0f, 30.0f, 0.0f});
    engine::GameObject& board = runtime.CreateObject("Board");
    board.AddComponent<presentation::LookAtCamera>();
    runtime.Tick(1.0f / 60.0f);
    // Compares directions, not positions: the board takes on the camera's forward vector. The
    // camera is both pitched and turned, so a board following just one of the two angles fails.
    const engine::Vector3 a = board.GetTransform().Forward();
    const engine::Vector3 b = cam.GetTransform().Forward();
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace
