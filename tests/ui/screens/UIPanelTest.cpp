/*
 * Exercises a panel's show, hide and borrow-an-element behaviour on real engine objects, with no
 * mock between the test and the scene. Each test builds screen roots in its own Runtime, calls the
 * panel, then reads the outcome back from the scene: active flags, parents, layout values and
 * logged warnings. The panels belong to roots inside that Runtime, so the references the tests
 * hold are good only while the fixture lives. Where a panel has to start hidden, it is made
 * inactive before construction ends, so nothing has shown it by the time the test acts.
 */
#include "ui/screens/UIPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectTransform.h"

namespace {

// Whether a warning line says this, among other things.
bool WarnedAbout(const engine::LogCapture& log, std::string_view words) {
    // Held in a local so that begin and end come from one container, whatever Lines() hands back.
    const std::vector<engine::LogCapture::Line> lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        // Level and text must match on the same line; the same words logged at another level do
        // not count.
        return line.level == engine::LogLevel::Warning &&
               line.text.find(words) != std::string::npos;
    });
}

// A panel that does more on Show, as the menu and the screens do.
class CountingPanel final : public ui::UIPanel {
public:
    using UIPanel::Show;
    using UIPanel::UIPanel;
    // Declaring this override would hide the base's other Show overloads, so the using line above
    // keeps Show(record) callable on this type.
    void Show() override {
        UIPanel::Show();
        ++shows;
    }
    int shows = 0;
};

class UIPanelTest : public ::testing::Test {
protected:
    void SetUp() override { runtime.GetScreen().SetSize(1080, 1920); }

    // A screen root with its canvas and panel, made inactive as screens wait to be shown.
    template <typename Panel = ui::UIPanel>
    Panel& MakePanel(const char* name, bool active) {
        // The root's active state is set before EndConstruction, so a panel made with active false
        // is already inactive when construction closes.
        runtime.BeginConstruction();
        engine::GameObject& root = runtime.CreateObject(name);
        root.AddComponent<engine::Canvas>();
        Panel& panel = root.AddComponent<Panel>();
        root.SetActive(active);
        runtime.EndConstruction();
        return panel;
    }

    engine::Runtime runtime;
    data::UserData record{{}, 0, 0, data::LasSongPlayedData("", -1.0f)};
};

TEST_F(UIPanelTest, ShowAndHideSwitchTheScreenRootAndShowWithARecordIsShow) {
    ui::UIPanel& plain = MakePanel("Plain", false);
    auto& counting = MakePanel<CountingPanel>("Counting", false);
    // Hung under the plain panel's root to show that switching the root carries its children
    // along, though their own flags are not touched.
    engine::GameObject& child = runtime.CreateObject("Child", &plain.GetTransform());

    plain.Show();
    EXPECT_TRUE(plain.GetGameObject().ActiveSelf());
    EXPECT_TRUE(child.ActiveInHierarchy());
    plain.Hide();
    EXPECT_FALSE(plain.GetGameObject().ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    plain.Show(record);
    EXPECT_TRUE(plain.GetGameObject().ActiveSelf());

    // Through the base, as the screen coordinator holds its panels: the panel's own Show runs.
    ui::UIPanel& asBase = counting;
    // Only the override counts, so a count of 1 proves that Show(record) goes through the virtual
    // Show() and does not switch the root on by itself.
    asBase.Show(record);
    EXPECT_TRUE(counting.GetGameObject().ActiveSelf());
    EXPECT_EQ(counting.shows, 1);
    asBase.Show();
    EXPECT_EQ(counting.shows, 2);
}

TEST_F(UIPanelTest, MoveToThisPanelKeepsTheLocalLayoutUnderTheCanvasEvenBeforeAFirstShow) {
    ui::UIPanel& gameplay = MakePanel("Gameplay", true);
    ui::UIPanel& results = MakePanel("Results", false);  // never shown yet
    engine::GameObject& score = runtime.CreateObject("Score", &gameplay.GetTransform());
    auto& rect = score.AddComponent<engine::RectTransform>();
    rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect.SetAnchoredPosition({10, 20});
    score.GetTransform().SetLocalScale({1.5f, 1.5f, 1.0f});
    // Read after anchors, position and scale are all set, since the move is checked against this
    // value exactly.
    const engine::Vector3 local = score.GetTransform().LocalPosition();

    results.MoveToThisPanel(score.GetTransform());
    // The panel was never shown, so the canvas must have been found by the move itself.
    ASSERT_NE(results._canvas, nullptr);
    EXPECT_EQ(score.GetTransform().Parent(), &results.GetTransform());
    EXPECT_EQ(score.GetTransform().LocalPosition(), local);
    EXPECT_EQ(rect.AnchoredPosition(), (engine::Vector2{10, 20}));
    EXPECT_EQ(score.GetTransform().LocalScale(), (engine::Vector3{1.5f, 1.5f, 1.0f}));
    EXPECT_FALSE(score.ActiveInHierarchy());  // it now shows with the results screen

    gameplay.MoveToThisPanel(score.GetTransform());  // and back
    EXPECT_EQ(score.GetTransform().Parent(), &gameplay.GetTransform());
    EXPECT_EQ(rect.AnchoredPosition(), (engine::Vector2{10, 20}));
    // The score's own flag stayed on throughout; only its ancestors decided whether it showed.
    EXPECT_TRUE(score.ActiveInHierarchy());
}

// On a landscape window the screens are pillarboxed: a borrowed score must land in the frame,
// not stretch across the window.
TEST_F(UIPanelTest, APanelLaidOutInALetterboxedFrameTakesTheElementIntoTheFrame) {
    runtime.GetScreen().SetSize(1000, 600);
    ui::UIPanel& gameplay = MakePanel("Gameplay", true);
    // The frame first fills the panel, then is fitted by hand, because no frame is ticked in this
    // test.
    engine::GameObject& frame =
        engine::layout::Area(gameplay.GetGameObject(), "Frame", {0, 0}, {1, 1});
    frame.AddComponent<engine::PortraitFrame>().Fit();
    ui::UIPanel& results = MakePanel("Results", true);
    engine::GameObject& score =
        engine::layout::Area(results.GetGameObject(), "Score", {0.1f, 0.8f}, {0.9f, 0.9f});

    gameplay.MoveToThisPanel(score.GetTransform());
    EXPECT_EQ(score.GetTransform().Parent(), &frame.GetTransform());
    const engine::Rect shown = score.GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Rect box = runtime.GetScreen().FitFrame(9.0f / 16.0f);
    // A 9:16 box 600 high is 337.5 wide, so the score should be 0.8 * 337.5 = 270 wide; stretched
    // over the window it would be 800.
    EXPECT_NEAR(shown.x, box.x + 0.1f * box.width, 0.5f);
    EXPECT_NEAR(shown.width, 0.8f * box.width, 0.5f);
}

TEST_F(UIPanelTest, APanelWithoutACanvasLeavesTheElementWhereItIsAndSaysSo) {
    // Must exist before the move so that the warning is captured.
    engine::LogCapture log;
    engine::GameObject& root = runtime.CreateObject("Bare");
    // Built without MakePanel, which would add the Canvas this test needs to be absent.
    auto& bare = root.AddComponent<ui::UIPanel>();
    engine::GameObject& other = runtime.CreateObject("Other");
    engine::GameObject& element = runtime.CreateObject("Element", &other.GetTransform());

    bare.MoveToThisPanel(element.GetTransform());
    EXPECT_EQ(element.GetTransform().Parent(), &other.GetTransform());
    EXPECT_TRUE(WarnedAbout(log, "Panel 'Bare' has no Canvas"));
}

}  // namespace
