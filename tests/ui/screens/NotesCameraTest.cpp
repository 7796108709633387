/*
 * Checks what a notes camera does with the render texture it is handed at the start. Each case
 * builds a fresh runtime with a 1080 by 1920 screen, a view that shows the texture and a camera
 * that draws into it, then runs one tick. Camera and view must end up on the same target.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/view/Camera.h"
#include "engine/view/RenderTexture.h"
#include "ui/screens/NotesCamera.h"
#include "ui/screens/NotesRenderTexture.h"

namespace {

TEST(NotesCamera, KeepsATargetAsWideAsTheScreenAndRemakesAnyOther) {
    const struct {
        int targetWidth, targetHeight;
        // Width alone decides: 1080 by 100 is kept despite its height, while 540 by 960 is
        // replaced despite having the screen's proportions.
        bool kept;
    } cases[] = {{1080, 1920, true}, {1080, 100, true}, {540, 960, false}, {1, 1, false}};
    for (const auto& c : cases) {
        engine::Runtime runtime;
        runtime.GetScreen().SetSize(1080, 1920);
        engine::GameObject& canvas = runtime.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& view = runtime.CreateObject("View", &canvas.GetTransform());
        auto& image = view.AddComponent<engine::RawImage>();
        auto& shown = view.AddComponent<ui::NotesRenderTexture>();
        shown._image = &image;

        engine::GameObject& cameraObject = runtime.CreateObject("NotesCamera");
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        camera.isMain = false;
        auto& notesCamera = cameraObject.AddComponent<ui::NotesCamera>();
        notesCamera._notesRenderTexture = &shown;
        auto first = std::make_unique<engine::RenderTexture>(c.targetWidth, c.targetHeight, "N");
        first->followsScreen = true;
        // Ownership moves away below, so the address is noted first. It is compared but not read
        // through, as the texture may be gone by then.
        const engine::RenderTexture* firstAt = first.get();
        notesCamera.SetInitialTexture(std::move(first));
        runtime.Tick(1.0f / 60.0f);

        ASSERT_NE(camera.targetTexture, nullptr);
        EXPECT_EQ(image.texture, camera.targetTexture);
        EXPECT_EQ(camera.targetTexture == firstAt, c.kept) << c.targetWidth;
        if (!c.kept) {
            EXPECT_EQ(camera.targetTexture->Width(), 1080);
            EXPECT_EQ(camera.targetTexture->Height(), 1920);
            EXPECT_TRUE(camera.targetTexture->followsScreen) << "the first target's settings";
            EXPECT_EQ(camera.targetTexture->name, "N");
        }
    }
}

}  // namespace
