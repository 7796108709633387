#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIDrawItem.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override { runtime.GetScreen().SetSize(1000, 2000); }

    Canvas& MakeCanvas(const char* name, int order) {
        GameObject& o = runtime.CreateObject(name);
        Canvas& c = o.AddComponent<Canvas>();
        c.sortingOrder = order;
        return c;
    }
    // A 200 × 100 button centred at `at`, logging its clicks.
    Button& MakeButton(const char* name, GameObject& parent, Vector2 at) {
        GameObject& o = runtime.CreateObject(name, &parent.GetTransform());
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.GetRectTransform().SetSizeDelta({200, 100});
        o.GetTransform().SetPosition({at.x, at.y, 0});
        b.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // A vertical list: a 400 × 400 view centred on the screen over 1200 pixels of content,
    // its top in view.
    struct List {
        ScrollRect& scroll;
        GameObject& contentObject;
        RectTransform& content;
    };
    List MakeList() {
        Canvas& menu = MakeCanvas("menu", 0);
        GameObject& viewObject = runtime.CreateObject("list", &menu.GetTransform());
        auto& scroll = viewObject.AddComponent<ScrollRect>();
        viewObject.AddComponent<Image>();
        scroll.horizontal = false;
        viewObject.GetComponent<RectTransform>()->SetSizeDelta({400, 400});
        GameObject& contentObject = runtime.CreateObject("content", &viewObject.GetTransform());
        auto& content = contentObject.AddComponent<RectTransform>();
        content.SetSizeDelta({400, 1200});
        scroll.content = &content;
        scroll.SetVerticalNormalizedPosition(1.0f);
        return {scroll, contentObject, content};
    }
    void Tap(Vector2 at, std::int32_t finger = 0) {
        runtime.GetInput().QueueTouch({finger, at, TouchPhase::Began, 0.0});
        runtime.Tick(1.0f / 60.0f);
        runtime.GetInput().QueueTouch({finger, at, TouchPhase::Ended, 0.0});
        runtime.Tick(1.0f / 60.0f);
    }

    Runtime runtime;
    std::vector<std::string> clicks;
};

TEST_F(PointerTest, AClickGoesToTheTopMostWidgetOnly) {
    Canvas& menu = MakeCanvas("menu", 0);
    MakeButton("below", menu.GetGameObject(), {500, 1000});
    MakeButton("above", menu.GetGameObject(), {550, 1000});  // later sibling: drawn on top
    Tap({520, 1000});
    Tap({420, 1000});  // only the first button is there
    EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below"}));
}

TEST_F(PointerTest, ACanvasWithAHigherSortingOrderIsOnTopWhateverItsAge) {
    Canvas& popup = MakeCanvas("popup", 5);
    Canvas& menu = MakeCanvas("menu", 0);
    MakeButton("popup", popup.GetGameObject(), {500, 1000});
    MakeButton("menu", menu.GetGameObject(), {500, 1000});
    Tap({500, 1000});
    EXPECT_EQ(clicks, (std::vector<std::string>{"popup"}));
    ASSERT_EQ(runtime.UI().CanvasesInDrawOrder().size(), 2u);
    EXPECT_EQ(runtime.UI().CanvasesInDrawOrder()[0], &menu);
}

TEST_F(PointerTest, GraphicsOnTopBlockUnlessTheyIgnoreThePointer) {
    Canvas& menu = MakeCanvas("menu", 0);
    MakeButton("play", menu.GetGameObject(), {500, 1000});
    GameObject& overlay = runtime.CreateObject("overlay", &menu.GetTransform());
    Image& shade = overlay.AddComponent<Image>();
    shade.GetRectTransform().SetAnchors({0, 0}, {1, 1});
    shade.GetRectTransform().SetSizeDelta({0, 0});
    shade.color = Color::Clear();  // transparent still blocks
    Tap({500, 1000});
    EXPECT_TRUE(clicks.empty());
    shade.raycastTarget = false;
    Tap({500, 1000});
    auto& group = overlay.AddComponent<CanvasGroup>();
    shade.raycastTarget = true;
    group.blocksRaycasts = false;
    Tap({500, 1000});
    EXPECT_EQ(clicks, (std::vector<std::string>{"play", "play"}));
}

TEST_F(PointerTest, NotInteractableWidgetsSwallowThePressWithoutAClick) {
    Canvas& win = MakeCanvas("win", 0);
    GameObject& panel = runtime.CreateObject("panel", &win.GetTransform());
    auto& group = panel.AddComponent<CanvasGroup>();
    Button& extra = MakeButton("extra", panel, {500, 1000});
    extra.interactable = false;
    Tap({500, 1000});
    extra.interactable = true;
    group.interactable = false;
    Tap({500, 1000});
    group.interactable = true;
    Tap({500, 1000});
    EXPECT_EQ(clicks, (std::vector<std::string>{"extra"}));
}

TEST_F(PointerTest, APressMustEndOnTheSameWidget) {
    Canvas& menu = MakeCanvas("menu", 0);
    MakeButton("a", menu.GetGameObject(), {500, 500});
    MakeButton("b", menu.GetGameObject(), {500, 1500});
    runtime.GetInput().QueueTouch({3, {500, 500}, TouchPhase::Began, 0.0});
    runtime.Tick(1.0f / 60.0f);
    runtime.GetInput().QueueTouch({3, {500, 1500}, TouchPhase::Ended, 0.0});
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(clicks.empty());
    // The mouse works like a finger; press and release may come in one frame.
    runtime.GetInput().QueueMouseButton(0, true, {500, 1500});
    runtime.GetInput().QueueMouseButton(0, false, {500, 1500});
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    // A platform that also sends the button as touch 0 gets one click of it, not two.
    runtime.GetInput().SetMouseAlsoTouches(true);
    runtime.GetInput().QueueMouseButton(0, true, {500, 1500});
    runtime.GetInput().QueueTouch({0, {500, 1500}, TouchPhase::Began, 0.0});
    runtime.Tick(1.0f / 60.0f);
    runtime.GetInput().QueueMouseButton(0, false, {500, 1500});
    runtime.GetInput().QueueTouch({0, {500, 1500}, TouchPhase::Ended, 0.0});
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "b"}));
}

// Reads, in its Update, how many clicks the frame has delivered so far.
class ClickWatcher : public Component {
public:
    ClickWatcher(GameObject& owner, const std::vector<std::string>& clicks)
        : Component(owner), _clicks(clicks) {}
    void Update() override { seenInUpdate = _clicks.size(); }
    std::size_t seenInUpdate = 0;

private:
    const std::vector<std::string>& _clicks;
};

TEST_F(PointerTest, ClicksArriveBeforeTheFramesUpdatesAndListenersCanBeRemoved) {
    Canvas& menu = MakeCanvas("menu", 0);
    Button& b = MakeButton("play", menu.GetGameObject(), {500, 500});
    auto& watcher = runtime.CreateObject("watcher").AddComponent<ClickWatcher>(clicks);
    Tap({500, 500});
    EXPECT_EQ(watcher.seenInUpdate, 1u);  // the release frame's Update saw the click
    b.RemoveAllListeners();
    Tap({500, 500});
    EXPECT_EQ(clicks.size(), 1u);
    int direct = 0;
    b.AddListener([&direct] { ++direct; });
    b.Click();
    EXPECT_EQ(direct, 1);
}

TEST_F(PointerTest, DraggingAScrollViewScrollsInsteadOfClicking) {
    auto [scroll, contentObject, content] = MakeList();
    scroll.inertia = false;  // the glide is the next test's
    MakeButton("song", contentObject, {500, 1000});

    runtime.GetInput().QueueTouch({1, {500, 1000}, TouchPhase::Began, 0.0});
    runtime.Tick(1.0f / 60.0f);
    runtime.GetInput().QueueTouch({1, {500, 1100}, TouchPhase::Moved, 0.0});
    runtime.Tick(1.0f / 60.0f);
    runtime.GetInput().QueueTouch({1, {500, 1100}, TouchPhase::Ended, 0.0});
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(clicks.empty());
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.875f, 1e-4f);  // 100 of 800 hidden pixels
    Tap({500, 1100});  // the button moved up with the content
    EXPECT_EQ(clicks, (std::vector<std::string>{"song"}));
}

TEST_F(PointerTest, ALetGoListGlidesOnSlowingDownAndStopsAtItsEnd) {
    auto [scroll, contentObject, content] = MakeList();

    // A flick: 20 pixels a frame for five frames, then let go.
    constexpr float kFrame = 1.0f / 60.0f;
    runtime.GetInput().QueueTouch({1, {500, 900}, TouchPhase::Began, 0.0});
    runtime.Tick(kFrame);
    for (int i = 1; i <= 5; ++i) {
        runtime.GetInput().QueueTouch(
            {1, {500, 900.0f + 20.0f * static_cast<float>(i)}, TouchPhase::Moved, 0.0});
        runtime.Tick(kFrame);
    }
    runtime.GetInput().QueueTouch({1, {500, 1000}, TouchPhase::Ended, 0.0});
    runtime.Tick(kFrame);
    const float letGo = scroll.VerticalNormalizedPosition();
    const float speed = scroll.Velocity().y;
    EXPECT_GT(speed, 0.0f);
    runtime.Tick(kFrame);
    EXPECT_LT(scroll.VerticalNormalizedPosition(), letGo);  // content still rising
    EXPECT_LT(scroll.Velocity().y, speed);
    for (int i = 0; i < 600 && scroll.Velocity().y != 0.0f; ++i) {
        runtime.Tick(kFrame);
    }
    EXPECT_EQ(scroll.Velocity().y, 0.0f);
    EXPECT_GE(scroll.VerticalNormalizedPosition(), 0.0f);  // never past the list's end

    // A new touch stops the glide; the wheel moves by its steps, within the list.
    scroll.SetVerticalNormalizedPosition(0.5f);
    scroll.Scroll({0.0f, 1.0f});
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.5f + scroll.scrollSensitivity / 800.0f,
                1e-4f);
    scroll.Scroll({0.0f, 100.0f});
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1.0f, 1e-4f);
}

// A renderer may move what it drew of a list instead of drawing it again, when it moved by
// whole pixels: so the content does, dragged by parts of a pixel and gliding, never more than
// half a pixel from where the pointer would have put it.
TEST_F(PointerTest, AListDraggedAndGlidingMovesByWholePixels) {
    auto [scroll, contentObject, content] = MakeList();

    constexpr float kFrame = 1.0f / 60.0f;
    const float start = content.ScreenRect().y;
    float last = start;
    auto moveIsWhole = [&] {
        const float now = content.ScreenRect().y;
        EXPECT_NEAR(now - last, std::round(now - last), 1e-3f);
        last = now;
    };
    runtime.GetInput().QueueTouch({1, {500, 900}, TouchPhase::Began, 0.0});
    runtime.Tick(kFrame);
    // Past the drag threshold first, then 7.3 pixels a frame.
    float pointer = 900.0f;
    for (int i = 1; i <= 12; ++i) {
        pointer += i == 1 ? 15.0f : 7.3f;
        runtime.GetInput().QueueTouch({1, {500, pointer}, TouchPhase::Moved, 0.0});
        runtime.Tick(kFrame);
        moveIsWhole();
        EXPECT_NEAR(content.ScreenRect().y - start, pointer - 900.0f, 0.5f + 1e-3f) << i;
    }
    runtime.GetInput().QueueTouch({1, {500, pointer}, TouchPhase::Ended, 0.0});
    runtime.Tick(kFrame);
    moveIsWhole();
    ASSERT_GT(scroll.Velocity().y, 0.0f);
    for (int i = 0; i < 600 && scroll.Velocity().y != 0.0f; ++i) {
        runtime.Tick(kFrame);
        moveIsWhole();
    }
    EXPECT_EQ(scroll.Velocity().y, 0.0f);
    EXPECT_GT(last - start, pointer - 900.0f + 20.0f);  // it glided on
}

TEST_F(PointerTest, TheWheelScrollsTheListUnderTheMouse) {
    auto [scroll, contentObject, content] = MakeList();

    runtime.GetInput().QueueMousePosition({50, 50});  // outside the list
    runtime.GetInput().QueueMouseWheel({0.0f, -1.0f});
    runtime.Tick(1.0f / 60.0f);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1.0f, 1e-4f);
    runtime.GetInput().QueueMousePosition({500, 1000});
    runtime.GetInput().QueueMouseWheel({0.0f, -2.0f});  // towards the player: down the list
    runtime.Tick(1.0f / 60.0f);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(),
                1.0f - 2.0f * scroll.scrollSensitivity / 800.0f, 1e-4f);
}

TEST_F(PointerTest, BelowAMaskOnlyWhatLiesInsideItIsDrawnAndTakesTaps) {
    Canvas& menu = MakeCanvas("menu", 0);
    GameObject& view = runtime.CreateObject("view", &menu.GetTransform());
    view.AddComponent<RectMask>();
    view.GetComponent<RectTransform>()->SetSizeDelta({400, 400});  // x 300..700, y 800..1200
    MakeButton("half", view, {500, 1200});                         // its upper half outside
    MakeButton("out", view, {500, 1500});                          // wholly outside

    std::vector<UIDrawItem> items;
    runtime.UI().BuildDrawList(items);
    ASSERT_EQ(items.size(), 1u);  // the one wholly outside is left out
    EXPECT_TRUE(items[0].clipped);
    EXPECT_EQ(items[0].clipRect, (Rect{300, 800, 400, 400}));
    Tap({500, 1230});  // on the button, outside the mask
    Tap({500, 1500});
    EXPECT_TRUE(clicks.empty());
    Tap({500, 1170});
    EXPECT_EQ(clicks, (std::vector<std::string>{"half"}));

    // Made a scroll view, what it holds is told so (with its mask's rect), not its own look.
    view.AddComponent<Image>();
    auto& scroll = view.AddComponent<ScrollRect>();
    GameObject& outside = runtime.CreateObject("outside", &menu.GetTransform());
    outside.AddComponent<Image>();
    items.clear();
    runtime.UI().BuildDrawList(items);
    ASSERT_EQ(items.size(), 3u);  // the view's look, the button, then the one outside
    EXPECT_EQ(items[0].scrollView, nullptr);
    EXPECT_EQ(items[1].scrollView, &scroll);
    EXPECT_EQ(items[1].scrollViewRect, (Rect{300, 800, 400, 400}));
    EXPECT_EQ(items[2].scrollView, nullptr);
}

TEST_F(PointerTest, TogglesFlipOnClickAndSlidersKeepTheirValueInRange) {
    Canvas& menu = MakeCanvas("menu", 0);
    GameObject& o = runtime.CreateObject("haptics", &menu.GetTransform());
    o.AddComponent<Image>();
    auto& toggle = o.AddComponent<Toggle>();
    toggle.GetRectTransform().SetSizeDelta({100, 100});
    std::vector<bool> states;
    (void)toggle.onValueChanged.Connect([&states](bool on) { states.push_back(on); });
    Tap({500, 1000});
    Tap({500, 1000});
    EXPECT_EQ(states, (std::vector<bool>{false, true}));

    GameObject& bar = runtime.CreateObject("hp", &menu.GetTransform());
    auto& slider = bar.AddComponent<Slider>();
    GameObject& fill = runtime.CreateObject("fill", &bar.GetTransform());
    slider.fillRect = &fill.AddComponent<RectTransform>();
    slider.SetValue(1.5f);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    slider.SetMaxValue(100.0f);
    slider.SetValue(25.0f);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(slider.fillRect->AnchorMax().x, 0.25f);
    slider.SetMaxValue(10.0f);  // a smaller range pulls the value in
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
    slider.SetValue(-3.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
}

TEST_F(PointerTest, DrawListsCarryOrderRectsAndGroupAlpha) {
    Canvas& hud = MakeCanvas("hud", 0);
    GameObject& panel = runtime.CreateObject("panel", &hud.GetTransform());
    panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Image& back = panel.AddComponent<Image>();
    back.color = {1, 0, 0, 0.8f};
    back.SetFillAmount(1.7f);
    GameObject& label = runtime.CreateObject("label", &panel.GetTransform());
    Text& text = label.AddComponent<Text>();
    text.SetText("x7");
    GameObject& hidden = runtime.CreateObject("hidden", &panel.GetTransform());
    hidden.AddComponent<Image>();
    hidden.SetActive(false);

    std::vector<UIDrawItem> items;
    hud.BuildDrawList(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic, &back);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(static_cast<const Image*>(items[0].graphic)->FillAmount(), 1.0f);
    EXPECT_EQ(items[1].kind, Graphic::Kind::Text);
    EXPECT_EQ(static_cast<const Text*>(items[1].graphic)->GetText(), "x7");
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(items[1].screenRect.width, 100.0f);
}

}  // namespace
