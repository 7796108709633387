#include <gtest/gtest.h>

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

class UITweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.GetScreen().SetSize(1080, 1920);
        canvas = &runtime.CreateObject("hud");
        canvas->AddComponent<Canvas>();
    }
    GameObject& Child(const char* name) {
        return runtime.CreateObject(name, &canvas->GetTransform());
    }

    Runtime runtime;
    GameObject* canvas = nullptr;
};

// Fill bars, fading words and panels: halfway values with a linear ease, exact ends, and the
// alpha tweens leave the colour alone.
TEST_F(UITweenTest, FillAndAlphaTweensMoveOnlyWhatTheyName) {
    Image& bar = Child("progress").AddComponent<Image>();
    bar.type = Image::Type::Filled;
    bar.SetFillAmount(0.0f);
    Text& word = Child("Perfect!").AddComponent<Text>();
    word.color = {1.0f, 0.5f, 0.25f, 1.0f};
    CanvasGroup& panel = canvas->AddComponent<CanvasGroup>();

    (void)TweenFill(bar, 1.0f, 1.0f).SetEase(Ease::Linear);
    (void)TweenAlpha(word, 0.0f, 1.0f).SetEase(Ease::Linear);
    (void)TweenAlpha(panel, 0.5f, 1.0f).SetEase(Ease::Linear);
    runtime.Tick(0.5f);
    EXPECT_FLOAT_EQ(bar.FillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(word.color.a, 0.5f);
    EXPECT_FLOAT_EQ(panel.Alpha(), 0.75f);
    runtime.Tick(0.75f);
    EXPECT_FLOAT_EQ(bar.FillAmount(), 1.0f);
    EXPECT_EQ(word.color, (Color{1.0f, 0.5f, 0.25f, 0.0f}));
    EXPECT_FLOAT_EQ(panel.Alpha(), 0.5f);
    EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);
}

// A gem icon hops along its anchored position: above the straight line in flight, on the end
// point when done.
TEST_F(UITweenTest, JumpOfAnAnchoredPositionPeaksAboveTheLineAndLands) {
    RectTransform& icon = Child("gem").AddComponent<RectTransform>();
    icon.SetAnchoredPosition({0, 0});
    (void)JumpAnchoredPosition(icon, {200, -100}, 80.0f, 1, 1.0f);
    float highestAboveLine = 0.0f;
    for (int i = 0; i < 20; ++i) {
        runtime.Tick(0.05f);
        const Vector2 p = icon.AnchoredPosition();
        const float lineY = -100.0f * (p.x / 200.0f);
        highestAboveLine = std::max(highestAboveLine, p.y - lineY);
    }
    EXPECT_NEAR(highestAboveLine, 80.0f, 2.0f);
    EXPECT_EQ(icon.AnchoredPosition(), (Vector2{200, -100}));
}

// Killing by target stops a UI tween where it stands and fires no on-complete.
TEST_F(UITweenTest, KillingByTheWidgetStopsItsTweens) {
    Image& bar = Child("health").AddComponent<Image>();
    bool completed = false;
    (void)TweenFill(bar, 0.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    runtime.Tick(0.25f);
    EXPECT_EQ(runtime.Tweens().Kill(&bar), 1);
    runtime.Tick(1.0f);
    EXPECT_FLOAT_EQ(bar.FillAmount(), 0.75f);
    EXPECT_FALSE(completed);
}

}  // namespace
