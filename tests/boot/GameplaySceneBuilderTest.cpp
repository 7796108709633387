/*
 * Checks the assembled gameplay scene and the arithmetic that turns a marker on the screen into a
 * hit band in the world. Expected sizes are derived from the camera's view: the visible height at
 * the playfield follows from distance and angle, the width from the portrait aspect. The first
 * test builds inside a registered scene and inspects the returned parts, the second checks the
 * band the builder computes, and the third calls the conversion directly with other markers. All
 * of them set a 1080 by 1920 screen first, since the expected numbers hold only for that shape.
 */
#include "boot/GameplaySceneBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "engine/view/Camera.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/HitBandGeometry.h"
#include "gameplay/judging/PlayerTapDetector.h"
#include "gameplay/judging/PlayerTapHandler.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/SongNote.h"
#include "gameplay/notes/SpawnRailController.h"

namespace {

// The world height the portrait camera shows at the playfield: 2 · 10 · tan(30°).
const float kVisibleHeight = 2.0f * 10.0f * std::tan(30.0f * engine::kDegToRad);
// The height is about 11.547 units, and 9/16 of it gives a width of about 6.495.
const float kVisibleWidth = kVisibleHeight * 1080.0f / 1920.0f;
// Has to match the size given to SetSize, because the conversion test passes this rectangle
// together with a camera on that screen.
constexpr engine::Rect kScreen{0.0f, 0.0f, 1080.0f, 1920.0f};

}  // namespace

TEST(GameplaySceneBuilder, BuildsEveryPieceInsideARegisteredScene) {
    engine::Runtime runtime;
    runtime.GetScreen().SetSize(1080, 1920);
    boot::GameplayScene scene;
    // The callback runs within LoadScene, so the parts it stores through the reference can be
    // inspected straight afterwards, without a tick.
    runtime.Scenes().RegisterScene(
        "Gameplay", [&](engine::Scene&) { scene = boot::BuildGameplayScene(runtime); });
    ASSERT_NE(runtime.Scenes().LoadScene("Gameplay"), nullptr);

    ASSERT_NE(scene.camera, nullptr);
    EXPECT_EQ(runtime.MainCamera(), scene.camera);
    EXPECT_EQ(runtime.GetScreen().GetOrientation(), engine::ScreenOrientation::Portrait);
    // The detector, the rail controller and the trigger box must share the notes controller's
    // object, so they are looked up there.
    engine::GameObject& notesObject = scene.notesController->GetGameObject();
    EXPECT_NE(notesObject.GetComponent<gameplay::NotesDetector>(), nullptr);
    EXPECT_NE(notesObject.GetComponent<gameplay::SpawnRailController>(), nullptr);
    auto* zone = notesObject.GetComponent<engine::BoxCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isTrigger);
    EXPECT_NEAR(zone->size.x, kVisibleWidth, 1e-3f);  // covers the three rails
    EXPECT_NE(scene.tapDetector, nullptr);
    EXPECT_EQ(scene.tapHandler->GetGameObject().GetComponent<gameplay::PlayerTapDetector>(),
              scene.tapDetector);
    EXPECT_TRUE(static_cast<bool>(scene.gemsSpawner->GemPrefab));
    ASSERT_TRUE(scene.gemsSpawner->_pool.has_value());
    // No frame has run yet, so the five gems must be created while the scene is built.
    EXPECT_EQ(scene.gemsSpawner->_pool->_Objects.size(), 5u);

    // Sun, water, nurture, in rail order, each with a box and a body.
    ASSERT_EQ(scene.notesController->_notesPrefabs.size(), 3u);
    for (int rail = 0; rail < 3; ++rail) {
        engine::GameObject& note = runtime.Instantiate(scene.notesController->_notesPrefabs[rail]);
        EXPECT_NE(note.GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_NE(note.GetComponent<engine::Rigidbody>(), nullptr);
        auto* kind = note.GetComponent<gameplay::SongNote>();
        ASSERT_NE(kind, nullptr);
        // Comparing both sides as booleans checks presence and absence together: on rail 1 the sun
        // and nurture casts must fail and the water cast must succeed.
        EXPECT_EQ(rail == 0, dynamic_cast<gameplay::SunNote*>(kind) != nullptr);
        EXPECT_EQ(rail == 1, dynamic_cast<gameplay::WaterNote*>(kind) != nullptr);
        EXPECT_EQ(rail == 2, dynamic_cast<gameplay::NurtureNote*>(kind) != nullptr);
    }
    EXPECT_EQ(scene.hitArea->_minMaxScorePerHit, (engine::Vector2{1.0f, 10.0f}));
}

TEST(GameplaySceneBuilder, TheFirstBandIsTheMarkersRectangleSeenFromTheCamera) {
    engine::Runtime runtime;
    runtime.GetScreen().SetSize(1080, 1920);
    const boot::GameplayScene scene = boot::BuildGameplayScene(runtime);
    const gameplay::HitAreaInfo& band = scene.initialHitAreaInfo;
    // The centre anchor is 0.25, and measured from the middle of the screen that is 0.25 - 0.5 =
    // -0.25 heights, about -2.887 units.
    EXPECT_NEAR(band._center.y, -0.25f * kVisibleHeight, 1e-4f);  // anchors 0.2–0.3
    // The band is twice as wide as its marker: a marker across the full 6.495 units gives about
    // 12.99.
    EXPECT_NEAR(band._size.x, 2.0f * kVisibleWidth, 1e-3f);
    EXPECT_NEAR(band._size.y, 0.1f * kVisibleHeight, 1e-4f);
    EXPECT_EQ(band._size.z, 1.0f);
}

TEST(HitBandGeometry, ConvertsCornersAndCentreAtTheHitAreasDistance) {
    engine::Runtime runtime;
    runtime.GetScreen().SetSize(1080, 1920);
    engine::GameObject& cam = runtime.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 0, -10});
    // The camera keeps its default view angle, which must agree with the 30° half angle in
    // kVisibleHeight for the numbers below to hold.
    const engine::Camera& camera = cam.AddComponent<engine::Camera>();

    // A marker one loop higher (anchors moved up by 0.1) gives a band 0.1 screens higher.
    const engine::Vector2 min{0.0f, 0.3f}, max{1.0f, 0.4f};
    const gameplay::HitBandGeometry moved = gameplay::GetHitAreaInfo(
        camera, kScreen, min, max, gameplay::AnchoredRectCenter(kScreen, min, max), {});
    // The middle of 0.3 and 0.4 is 0.35, which lies 0.15 heights below the screen's centre. The
    // corners follow the same way: 0.3 gives -0.2 and 0.4 gives -0.1.
    EXPECT_NEAR(moved.info._center.y, -0.15f * kVisibleHeight, 1e-4f);
    EXPECT_NEAR(moved.distanceBetweenCameraAndHitArea, 10.0f, 1e-6f);
    EXPECT_NEAR(moved.worldCorners[0].y, -0.2f * kVisibleHeight, 1e-4f);  // lower left
    EXPECT_NEAR(moved.worldCorners[1].y, -0.1f * kVisibleHeight, 1e-4f);  // upper left
    EXPECT_NEAR(moved.worldCorners[2].x, 0.5f * kVisibleWidth, 1e-4f);    // upper right

    // A marker half a world unit wide: x size 1, z size 1.
    const float halfUnit = 0.5f / kVisibleWidth;
    const engine::Vector2 nmin{0.5f - halfUnit / 2, 0.2f}, nmax{0.5f + halfUnit / 2, 0.3f};
    const gameplay::HitBandGeometry narrow = gameplay::GetHitAreaInfo(
        camera, kScreen, nmin, nmax, gameplay::AnchoredRectCenter(kScreen, nmin, nmax), {});
    // The doubling again: 0.5 units of marker become 1.0 of band.
    EXPECT_NEAR(narrow.info._size.x, 1.0f, 1e-4f);
    EXPECT_EQ(narrow.info._size.z, 1.0f);
}
