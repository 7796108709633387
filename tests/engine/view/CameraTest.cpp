#include <gtest/gtest.h>

#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"

using namespace engine;

TEST(Camera, ScreenToWorldToScreenRoundTrips) {
    Runtime runtime;
    runtime.GetScreen().SetSize(1080, 1920);
    GameObject& o = runtime.CreateObject("camera");
    o.GetTransform().SetPosition({0, 1, -10});
    o.GetTransform().SetRotation(Quaternion::Euler(10, 0, 0));
    Camera& camera = o.AddComponent<Camera>();
    EXPECT_EQ(runtime.MainCamera(), &camera);
    for (Vector3 screen : {Vector3{540, 960, 10}, Vector3{0, 0, 5}, Vector3{1080, 1920, 20},
                           Vector3{123, 1700, 7.5f}}) {
        Vector3 world = camera.ScreenToWorldPoint(screen);
        Vector3 back = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, screen.x, 1e-2f);
        EXPECT_NEAR(back.y, screen.y, 1e-2f);
        EXPECT_NEAR(back.z, screen.z, 1e-4f);
    }
    // The centre of the screen lies on the view axis; screen y grows upwards.
    Vector3 centre = camera.ScreenToWorldPoint({540, 960, 10});
    Vector3 expected = o.GetTransform().Position() + o.GetTransform().Forward() * 10.0f;
    EXPECT_NEAR(Distance(centre, expected), 0.0f, 1e-4f);
    EXPECT_GT(camera.ScreenToWorldPoint({540, 1900, 10}).y, centre.y);
}

// A letterboxed camera: screen points stay pixels of the whole screen, the world fills only the
// viewport, and its shape is the viewport's.
TEST(Camera, AViewportPlacesTheWorldInsideItAndKeepsItsShape) {
    Runtime runtime;
    runtime.GetScreen().SetSize(1000, 600);
    GameObject& o = runtime.CreateObject("camera");
    o.GetTransform().SetPosition({0, 0, -10});
    Camera& camera = o.AddComponent<Camera>();
    const Rect full = camera.PixelRect();
    const Vector3 fullTop = camera.ScreenToWorldPoint({full.Center().x, full.yMax(), 10});
    camera.viewport = {331.25f / 1000.0f, 0.0f, 337.5f / 1000.0f, 1.0f};
    const Rect view = camera.PixelRect();
    EXPECT_NEAR(view.x, 331.25f, 1e-3f);
    EXPECT_NEAR(view.width, 337.5f, 1e-3f);
    EXPECT_NEAR(camera.Aspect(), 9.0f / 16.0f, 1e-5f);
    // The middle of the viewport is on the view axis; its top edge shows what the full screen's
    // did, as the height of the view is the same; its side edge is a 9:16 frame's.
    const Vector3 centre = camera.ScreenToWorldPoint({view.Center().x, view.Center().y, 10});
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    EXPECT_NEAR(camera.ScreenToWorldPoint({view.Center().x, view.yMax(), 10}).y, fullTop.y, 1e-4f);
    const Vector3 left = camera.ScreenToWorldPoint({view.x, view.Center().y, 10});
    EXPECT_NEAR(-left.x / fullTop.y, 9.0f / 16.0f, 1e-4f);
    for (const Vector3 screen : {Vector3{331.25f, 0, 10}, Vector3{500, 300, 5},
                                 Vector3{668.75f, 600, 20}, Vector3{900, 100, 7}}) {
        const Vector3 back = camera.WorldToScreenPoint(camera.ScreenToWorldPoint(screen));
        EXPECT_NEAR(back.x, screen.x, 1e-2f);
        EXPECT_NEAR(back.y, screen.y, 1e-2f);
    }
}

TEST(Camera, RayThroughAScreenPointHitsWhatIsDrawnThere) {
    Runtime runtime;
    runtime.GetScreen().SetSize(1080, 1920);
    GameObject& cam = runtime.CreateObject("camera");
    cam.GetTransform().SetPosition({0, 0, -10});
    Camera& camera = cam.AddComponent<Camera>();
    GameObject& box = runtime.CreateObject("box");
    box.GetTransform().SetPosition({1.5f, -2.0f, 0});
    box.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    Vector3 screen = camera.WorldToScreenPoint(box.GetTransform().Position());
    RaycastHit hit;
    ASSERT_TRUE(runtime.GetPhysics().Raycast(camera.ScreenPointToRay({screen.x, screen.y}), hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "box");
}

TEST(Camera, DrawsTheLayersItsCullingMaskHolds) {
    Runtime runtime;
    Camera& camera = runtime.CreateObject("camera").AddComponent<Camera>();
    GameObject& object = runtime.CreateObject("note");
    struct Case {
        std::uint32_t mask;
        std::int32_t layer;
        bool drawn;
    };
    const Case cases[] = {
        {~0u, 0, true},         {~0u, 31, true},  {1u << 5, 5, true}, {1u << 5, 0, false},
        {~(1u << 5), 5, false}, {~0u, 32, false},  // beyond the mask's bits: no camera draws it
        {~0u, -1, false},
    };
    for (const Case& c : cases) {
        camera.cullingMask = c.mask;
        object.layer = c.layer;
        EXPECT_EQ(camera.Draws(object), c.drawn) << "mask " << c.mask << " layer " << c.layer;
    }
}

// A target that follows the screen is resized before the frame draws, so the camera projects
// for the pixels it draws into; one that does not keeps the size it was made with.
TEST(Camera, AScreenSizedTargetFollowsTheScreenAndTheProjectionWithIt) {
    Runtime runtime;
    runtime.GetScreen().SetSize(540, 960);
    GameObject& o = runtime.CreateObject("notes camera");
    o.GetTransform().SetPosition({0, 0, -10});
    Camera& camera = o.AddComponent<Camera>();
    RenderTexture followed(540, 960, "notes");
    followed.followsScreen = true;
    RenderTexture fixed(256, 256);
    camera.targetTexture = &followed;

    runtime.GetScreen().SetSize(1080, 1920);
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(followed.Width(), 1080);
    EXPECT_EQ(followed.Height(), 1920);
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 0}).x, 540.0f, 1e-3f);

    camera.targetTexture = &fixed;
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(fixed.Width(), 256);
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 0}).x, 128.0f, 1e-3f);

    // Ids tell textures apart even when one is made where another was freed.
    EXPECT_NE(followed.Id(), fixed.Id());
    const RenderTexture degenerate(0, -5);
    EXPECT_EQ(degenerate.Width(), 1);
    EXPECT_EQ(degenerate.Height(), 1);
}
