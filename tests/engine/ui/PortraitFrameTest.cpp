/*
 * Drives a UI frame and a camera viewport through several screen sizes and safe areas and expects
 * both to land on the same 9:16 rectangle, within half a pixel. The canvas, label and camera are
 * built once and reused, so each later case starts from the layout the previous one left. The
 * screen is changed first, one tick lets the components react, and then the rectangles and the
 * font size are read.
 */
#include <gtest/gtest.h>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/view/Camera.h"
#include "engine/view/PortraitViewport.h"

namespace {

// The world's camera takes the same frame, so the screens line up with what it draws.
TEST(PortraitFrame, LetterboxesTheSafeAreaAndSizesTextsWithTheFrameAsTheWorldsViewportDoes) {
    engine::Runtime runtime;
    runtime.GetScreen().SetSize(540, 960);
    engine::GameObject& root = runtime.CreateObject("Canvas");
    root.AddComponent<engine::Canvas>();
    engine::GameObject& frame = engine::layout::Area(root, "Frame", {0, 0}, {1, 1});
    auto& fit = frame.AddComponent<engine::PortraitFrame>();
    engine::Text& label = engine::layout::Label(frame, "Label", {0, 0}, {1, 1}, "12", 1, {});
    // The 64 belongs to a frame 960 pixels high and scales with the frame, not the screen: a frame
    // 1080 high gives 64 * 1080 / 960 = 72.
    fit.ScaleText(label, 64.0f);
    auto& rect = *frame.GetComponent<engine::RectTransform>();
    engine::GameObject& eye = runtime.CreateObject("Main Camera");
    auto& camera = eye.AddComponent<engine::Camera>();
    eye.AddComponent<engine::PortraitViewport>();

    // The expected frame is the largest 9:16 rectangle centred in the safe area. At 1920x1080
    // height is the limit: width 1080 * 9 / 16 = 607.5, x (1920 - 607.5) / 2 = 656.25. With the
    // notch width is the limit: height 1080 * 16 / 9 = 1920, y 60 + (2280 - 1920) / 2 = 240.
    const struct {
        int width, height;
        engine::Rect safe;
        engine::Rect frame;  // pixels
        int fontSize;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}, {0, 0, 540, 960}, 64},
        {1080, 1920, {0, 0, 1080, 1920}, {0, 0, 1080, 1920}, 128},
        // A landscape window: pillarboxed in the middle.
        {1920, 1080, {0, 0, 1920, 1080}, {656.25f, 0, 607.5f, 1080}, 72},
        // A tall phone with a notch: inside the safe area, letterboxed.
        {1080, 2400, {0, 60, 1080, 2280}, {0, 240, 1080, 1920}, 128},
    };
    for (const auto& c : cases) {
        runtime.GetScreen().SetSize(c.width, c.height);
        runtime.GetScreen().SetSafeArea(c.safe);
        runtime.Tick(1.0f / 60.0f);
        const engine::Rect r = rect.ScreenRect();
        EXPECT_NEAR(r.x, c.frame.x, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.y, c.frame.y, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.width, c.frame.width, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.height, c.frame.height, 0.5f) << c.width << "x" << c.height;
        EXPECT_EQ(label.fontSize, c.fontSize) << c.width << "x" << c.height;
        const engine::Rect view = camera.PixelRect();
        EXPECT_NEAR(view.x, c.frame.x, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(view.y, c.frame.y, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(view.width, c.frame.width, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(view.height, c.frame.height, 0.5f) << c.width << "x" << c.height;
    }
}

}  // namespace
