/*
 * Checks how anchors, pivot, offsets, parents and scale combine into a pixel rectangle with y
 * growing upwards, and how grids, scrolling and tweens move such rectangles. The fixture gives
 * each test its own runtime, and the tests build a canvas with rects under it, change some inputs
 * and compare the resulting screen rectangle. Layout changes show up on the next read without a
 * tick; the tweens need ticks to advance.
 */
#include <gtest/gtest.h>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {

class RectTransformTest : public ::testing::Test {
protected:
    // Runs before each test body, so canvases are created on a screen that already has the size
    // the expected pixels are worked out from.
    void SetUp() override { runtime.GetScreen().SetSize(1080, 1920); }

    // Only a Canvas is added, yet the tests use the object's RectTransform too: they rely on the
    // canvas bringing one that covers the screen.
    GameObject& MakeCanvas(const char* name) {
        GameObject& o = runtime.CreateObject(name);
        o.AddComponent<Canvas>();
        return o;
    }
    // The new rect keeps its default anchors and pivot, which tests that set neither expect to be
    // centred on the parent.
    RectTransform& MakeRect(const char* name, GameObject& parent) {
        GameObject& o = runtime.CreateObject(name, &parent.GetTransform());
        return o.AddComponent<RectTransform>();
    }

    Runtime runtime;
};

void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsGiveTheScreenRectangle) {
    GameObject& canvas = MakeCanvas("hud");
    ExpectRect(canvas.GetComponent<RectTransform>()->ScreenRect(), {0, 0, 1080, 1920});

    RectTransform& band = MakeRect("marker", canvas);
    // Anchors are fractions of the parent: the bottom edge is 0.2 * 1920 = 384 and the height 0.1
    // * 1920 = 192. The zero size delta adds nothing to that span.
    band.SetAnchors({0.0f, 0.2f}, {1.0f, 0.3f});
    band.SetSizeDelta({0, 0});
    ExpectRect(band.ScreenRect(), {0, 384, 1080, 192});
    // On a screen-overlay canvas the world position is the pivot in pixels.
    EXPECT_NEAR(band.GetTransform().Position().x, 540.0f, 1e-3f);
    EXPECT_NEAR(band.GetTransform().Position().y, 480.0f, 1e-3f);

    RectTransform& label = MakeRect("label", band.GetGameObject());
    label.SetSizeDelta({100, 50});
    label.SetPivot({0.0f, 1.0f});
    label.SetAnchoredPosition({10, 20});
    ExpectRect(label.ScreenRect(), {550, 450, 100, 50});  // pivot at the band's centre + (10, 20)

    // Moving the parent's anchors carries the child along; its anchored position stays.
    band.SetAnchors({0.0f, 0.3f}, {1.0f, 0.4f});
    // The band's centre is now 576 + 96 = 672, so the pivot is at 692 and, being the top edge,
    // puts the bottom at 692 - 50 = 642.
    ExpectRect(label.ScreenRect(), {550, 642, 100, 50});
    EXPECT_EQ(label.AnchoredPosition(), (Vector2{10, 20}));

    // Writing the Transform moves the rect: the anchored position follows the object.
    label.GetTransform().SetPosition({600, 700, 0});
    // Measured from the band's centre (540, 672): 600 - 540 = 60 and 700 - 672 = 28.
    EXPECT_NEAR(label.AnchoredPosition().x, 60.0f, 1e-3f);
    EXPECT_NEAR(label.AnchoredPosition().y, 28.0f, 1e-3f);

    // Scale shrinks the drawn rect about the pivot.
    label.GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    // The top left pivot stays at (600, 700), so half the height leaves the bottom at 700 - 25 =
    // 675.
    ExpectRect(label.ScreenRect(), {600, 675, 50, 25});
}

TEST_F(RectTransformTest, StretchedRectsFollowTheirParentsSize) {
    GameObject& canvas = MakeCanvas("menu");
    RectTransform& list = MakeRect("list", canvas);
    list.SetAnchors({0, 1}, {1, 1});
    list.SetPivot({0.5f, 1.0f});
    // On a stretched axis the delta is added to the parent's width: 1080 - 40 = 1040, which leaves
    // 20 pixels at each side. The y anchors coincide, so there the height is the plain 300,
    // hanging down from the top edge.
    list.SetSizeDelta({-40, 0});
    list.SetHeight(300);
    EXPECT_EQ(list.Size(), (Vector2{1040, 300}));
    ExpectRect(list.ScreenRect(), {20, 1620, 1040, 300});
    runtime.GetScreen().SetSize(720, 1280);
    ExpectRect(list.ScreenRect(), {20, 980, 680, 300});
}

TEST_F(RectTransformTest, ReparentingUnderAnotherCanvasKeepsTheLocalPlacement) {
    GameObject& gameplay = MakeCanvas("gameplay");
    GameObject& results = MakeCanvas("results");
    RectTransform& score = MakeRect("score", gameplay);
    score.GetTransform().SetLocalPosition({10, 20, 0});
    score.GetTransform().SetLocalScale({2, 2, 2});
    (void)score.ScreenRect();

    // With false the local values are kept rather than the world placement, and the rect must find
    // its new canvas by itself.
    score.GetTransform().SetParent(&results.GetTransform(), false);
    (void)score.ScreenRect();
    EXPECT_EQ(score.GetTransform().LocalPosition(), (Vector3{10, 20, 0}));
    EXPECT_EQ(score.GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(score.GetCanvas(), results.GetComponent<Canvas>());
    EXPECT_EQ(score.AnchoredPosition(), (Vector2{10, 20}));
}

TEST_F(RectTransformTest, GridPlacesActiveChildrenInUniformCells) {
    GameObject& canvas = MakeCanvas("menu");
    RectTransform& content = MakeRect("content", canvas);
    content.SetPivot({0, 1});
    content.SetSizeDelta({500, 1000});
    auto& grid = content.GetGameObject().AddComponent<GridLayoutGroup>();
    grid.cellSize = {200, 100};
    grid.spacing = {10, 5};
    RectTransform* entries[4];
    for (auto*& e : entries) {
        e = &MakeRect("entry", content.GetGameObject());
    }
    entries[1]->GetGameObject().SetActive(false);  // skipped: the next one takes its cell
    grid.ApplyLayout();
    // A column step is 200 + 10 and a row step 100 + 5. Two columns take 410 of the 500 pixels and
    // a third would need 620, so the third active entry starts the second row, at 100 + 105 = 205
    // below the top.
    const Rect c = content.ScreenRect();
    ExpectRect(entries[0]->ScreenRect(), {c.x, c.yMax() - 100, 200, 100});
    ExpectRect(entries[2]->ScreenRect(), {c.x + 210, c.yMax() - 100, 200, 100});
    ExpectRect(entries[3]->ScreenRect(), {c.x, c.yMax() - 205, 200, 100});
}

TEST_F(RectTransformTest, ScrollPositionIsNormalisedOverTheHiddenLength) {
    GameObject& canvas = MakeCanvas("menu");
    RectTransform& view = MakeRect("name strip", canvas);
    view.SetSizeDelta({100, 40});
    auto& scroll = view.GetGameObject().AddComponent<ScrollRect>();
    RectTransform& content = MakeRect("name", view.GetGameObject());
    content.SetSizeDelta({300, 40});
    scroll.content = &content;
    scroll.vertical = false;

    // The hidden length is 300 - 100 = 200 pixels. Position 0 lines up the left edges, 1 the right
    // edges, and each unit shifts the content 200 pixels to the left.
    scroll.SetHorizontalNormalizedPosition(0.0f);
    EXPECT_NEAR(content.ScreenRect().x, view.ScreenRect().x, 1e-3f);
    scroll.SetHorizontalNormalizedPosition(1.0f);
    EXPECT_NEAR(content.ScreenRect().xMax(), view.ScreenRect().xMax(), 1e-3f);
    scroll.SetHorizontalNormalizedPosition(-1.0f);  // beyond the start, as the name scroll does
    EXPECT_NEAR(content.ScreenRect().x, view.ScreenRect().x + 200.0f, 1e-3f);
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), -1.0f, 1e-4f);

    (void)TweenHorizontalNormalizedPosition(scroll, 1.0f, 4.0f).SetEase(Ease::Linear);
    // Half of the four seconds at linear ease, from -1 to 1, is 0.
    runtime.Tick(2.0f);
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.0f, 1e-4f);

    // Dragging keeps the view covered.
    scroll.Drag({-1000, 0});
    // The drag asks for far more than the 200 hidden pixels and stops at the end, whereas the
    // setter above accepts values outside 0 to 1.
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 1.0f, 1e-4f);
}

TEST_F(RectTransformTest, AnchorTweensSlideTheRectAndReportTheirEnd) {
    GameObject& canvas = MakeCanvas("hud");
    RectTransform& band = MakeRect("marker", canvas);
    band.SetAnchors({0.0f, 0.2f}, {1.0f, 0.3f});
    band.SetSizeDelta({0, 0});
    bool moved = false;
    (void)TweenAnchorMin(band, {0.0f, 0.3f}, 0.5f);
    (void)TweenAnchorMax(band, {1.0f, 0.4f}, 0.5f).OnComplete([&] { moved = true; });
    // No ease is set here, so halfway only some upward movement is checked, not an exact position.
    runtime.Tick(0.25f);
    EXPECT_GT(band.ScreenRect().y, 384.0f);
    // The two ticks add up to exactly 0.5, so the completion callback has to run within this one,
    // with the end anchors applied.
    runtime.Tick(0.25f);
    EXPECT_TRUE(moved);
    ExpectRect(band.ScreenRect(), {0, 576, 1080, 192});
}

}  // namespace
