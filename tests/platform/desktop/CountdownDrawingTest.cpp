// The start countdown as the desktop draws it: its number grows with its transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "boot/prefabs/CountdownPrefab.h"
#include "engine/loop/Runtime.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlRenderer.h"
#include "ui/screens/InitialCountDown.h"

namespace {

// Fonts are read from the system's font directories, so the size of the number's ink depends on
// these files being installed.
constexpr const char* kBody = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDisplay = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
constexpr int kWidth = 270;
constexpr int kHeight = 480;

// The fixture draws runtime frames into an off-screen target and judges the countdown by reading
// pixels back. Members are destroyed in reverse order, so the renderer goes before the target it
// draws on.
class CountdownDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        target = platform::desktop::OffscreenTarget::Open(kWidth, kHeight, error);
        ASSERT_NE(target, nullptr) << error;
        runtime.GetScreen().SetSize(kWidth, kHeight);
        renderer = std::make_unique<platform::desktop::SdlRenderer>(
            target->Renderer(), platform::desktop::FontFiles{kBody, kDisplay});
        renderer->SetPresent(false);
        renderer->SetScreenSurface(target->Surface());
        // On a white sky no background pixel can count as ink.
        renderer->SetSky({1, 1, 1, 1}, {1, 1, 1, 1});
        renderer->SetArtDirectory("content/art");  // tests run in the source tree
        runtime.SetRenderer(renderer.get());
        countdown = &boot::BuildInitialCountDown(runtime);
    }
    // The renderer is destroyed before the runtime, which must not keep a pointer to it.
    void TearDown() override { runtime.SetRenderer(nullptr); }

    // Rows the dark ink of the number covers; the disc and the sky are light.
    [[nodiscard]] int InkHeight() const {
        // Both limits start outside the picture and close in on the ink. Ink in rows 200 to 219
        // gives 219 - 200 + 1 = 20; with none, top stays -1 and the height is 0.
        int bottom = kHeight;
        int top = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const SDL_Color c = target->PixelAt(x, y);
                if (c.r + c.g + c.b < 250) {
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
            }
        }
        return top < 0 ? 0 : top - bottom + 1;
    }
    [[nodiscard]] bool SunAtCentre() const {
        // Samples (160, 268), right of the middle. Low blue tells the disc from the white sky, and
        // high red fails on the number's ink.
        const SDL_Color c = target->PixelAt(kWidth / 2 + 25, static_cast<int>(kHeight * 0.56f));
        return c.r > 220 && c.g > 160 && c.b < 120;
    }

    engine::Runtime runtime;
    std::unique_ptr<platform::desktop::OffscreenTarget> target;
    std::unique_ptr<platform::desktop::SdlRenderer> renderer;
    ui::InitialCountDown* countdown = nullptr;
};

TEST_F(CountdownDrawing, HiddenUntilShownThenEachNumberPopsToFullSizeOnItsDisc) {
    runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(InkHeight(), 0);
    EXPECT_FALSE(SunAtCentre());

    countdown->Show();
    countdown->StartCountdown(nullptr, nullptr, nullptr);
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(SunAtCentre());
    const int small = InkHeight();
    // With the tick above this makes 34 frames, about 0.57 s into the first number.
    for (int i = 0; i < 33; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    const int full = InkHeight();
    if (const char* dir = std::getenv("SPROUT_SHOT_DIR")) {
        std::string error;
        target->SavePng(std::string(dir) + "/countdown.png", error);
    }
    // Without this floor a number not drawn at all, of height 0, would pass the ratio check below.
    EXPECT_GT(small, 3);
    // In whole numbers: a small height of 21 gives 52, so the full one must be at least 53.
    EXPECT_GT(full, small * 5 / 2);  // from about a third of its size to all of it
    EXPECT_LT(full, kHeight / 4);
}

}  // namespace
