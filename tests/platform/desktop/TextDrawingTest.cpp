// Text on the desktop: faces, fallback, malformed UTF-8 and the glyph cache, drawn off screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "engine/core/Log.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Painter.h"

using engine::Font;
using platform::desktop::FontFiles;
using platform::desktop::OffscreenTarget;
using platform::desktop::Painter;

namespace {

// Both faces are opened by absolute path, so the tests that need real glyphs depend on these font
// files being installed on the machine.
constexpr const char* kBody = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDisplay = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
constexpr float kSize = 40.0f;

// Where the white ink of a drawing lies.
struct Ink {
    // The edges start inverted, left and bottom far beyond the target and right and top at -1, so
    // the first lit pixel sets all four. They are inclusive: ink from column 10 to 33 is 24 wide.
    // Without ink they stay inverted, so check count before using them.
    int count = 0;
    int left = 1 << 20;
    int right = -1;
    int bottom = 1 << 20;
    int top = -1;
};

class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the target is opened, so SDL picks its dummy video driver and no display is
        // needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        target = OffscreenTarget::Open(kWidth, kHeight, error);
        // A fatal failure here ends SetUp before the next line dereferences target, and gtest then
        // skips the test body.
        ASSERT_NE(target, nullptr) << error;
        painter = std::make_unique<Painter>(target->Renderer(), FontFiles{kBody, kDisplay});
    }

    // Text is white on black, so the red channel alone tells ink from background. Antialiased edge
    // pixels at 128 or below don't count.
    [[nodiscard]] bool Lit(int x, int y) const { return target->PixelAt(x, y).r > 128; }

    // Clears to black first, so ink from an earlier call can't be counted, and reads pixels back
    // after Flush. The painter lives on between calls, so glyphs cached by one drawing serve the
    // next. Rows count upwards here: the largest lit y is the top.
    Ink Draw(std::string_view text, Font font, float size = kSize) {
        SDL_SetRenderDrawColor(target->Renderer(), 0, 0, 0, 255);
        SDL_RenderClear(target->Renderer());
        painter->Begin(kWidth, kHeight);
        painter->DrawText(text, {10, 40}, size, {1, 1, 1, 1}, platform::desktop::TextAlign::Left,
                          font);
        painter->Flush();
        Ink ink;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (Lit(x, y)) {
                    ++ink.count;
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.bottom = std::min(ink.bottom, y);
                    ink.top = std::max(ink.top, y);
                }
            }
        }
        return ink;
    }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 160;
    // Declared before painter so that it is destroyed after it: the painter was built on this
    // target's renderer.
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<Painter> painter;
};

}  // namespace

TEST_F(TextDrawing, ACharacterTheDisplayFaceLacksComesFromTheBodyFaceAndOneNoFaceHasIsABox) {
    // The display face has no musical note: the body face's, at the same size.
    const Ink bodyNote = Draw("\u266A", Font::Body);
    const Ink displayNote = Draw("\u266A", Font::Display);
    // Guards the comparison below: two blank drawings would otherwise match, and the tolerance of
    // a tenth would round down to nothing.
    ASSERT_GT(bodyNote.count, 50);
    EXPECT_NEAR(displayNote.count, bodyNote.count, bodyNote.count / 10);
    EXPECT_FLOAT_EQ(painter->MeasureText("\u266A", kSize, Font::Display),
                    painter->MeasureText("\u266A", kSize, Font::Body));

    // A seedling emoji is in neither face: a hollow box, never a question mark.
    for (Font font : {Font::Body, Font::Display}) {
        const Ink box = Draw("\U0001F331", font);
        // Stops on an empty drawing, whose inverted edges would give a negative width and height.
        ASSERT_GT(box.count, 20);
        const int w = box.right - box.left + 1;
        const int h = box.top - box.bottom + 1;
        int topRow = 0;
        int leftColumn = 0;
        for (int x = box.left; x <= box.right; ++x) {
            topRow += Lit(x, box.top) ? 1 : 0;
        }
        for (int y = box.bottom; y <= box.top; ++y) {
            leftColumn += Lit(box.left, y) ? 1 : 0;
        }
        // Four fifths of the edge is enough, which leaves room for faint corners. In whole
        // numbers, a box 24 wide needs 24 * 8 / 10 = 19 lit pixels.
        EXPECT_GE(topRow, w * 8 / 10);
        EXPECT_GE(leftColumn, h * 8 / 10);
        EXPECT_FALSE(Lit(box.left + w / 2, box.bottom + h / 2)) << "the box is hollow";
        const Ink question = Draw("?", font);
        EXPECT_NE(question.count, box.count);
    }

    // A song name mixing both faces and the box; the emoji's presentation selector takes no
    // room of its own.
    const std::string name = "Caf\u00E9 \u00DCber \u266A \U0001F331";
    const Ink whole = Draw(name, Font::Display);
    EXPECT_GT(whole.count, 500);
    EXPECT_FLOAT_EQ(painter->MeasureText(name + "\uFE0F", kSize, Font::Display),
                    painter->MeasureText(name, kSize, Font::Display));
}

TEST_F(TextDrawing, LettersReachingAboveTheLineStandOnTheSameBaseline) {
    struct Case {
        const char* plain;
        const char* tall;
        Font font;
    };
    const Case cases[] = {
        {"A", "\u00C5", Font::Display},  // Å: its ring rises past the display face's ascent
        {"U", "\u00DC", Font::Display},
        {"A", "\u00C5", Font::Body},
    };
    for (const Case& c : cases) {
        const Ink plain = Draw(c.plain, c.font);
        const Ink tall = Draw(c.tall, c.font);
        // Squeezing a tall letter under the ascent by moving it down would lower its bottom row.
        // One pixel is allowed for rounding, and the next check proves the accent wasn't clipped
        // away.
        EXPECT_NEAR(tall.bottom, plain.bottom, 1) << c.tall;
        EXPECT_GT(tall.top, plain.top + 2) << c.tall;
    }
}

TEST_F(TextDrawing, MalformedUtf8ShowsAsReplacementCharactersAndKeepsTheTextAfterIt) {
    struct Case {
        const char* bytes;
        const char* readsAs;
    };
    // The expected text has one U+FFFD per rejected byte, not one per broken sequence: E2 82 at
    // the end gives two. "a\xC3" is split from "b" because a hex escape swallows following hex
    // digits, and b is one.
    const Case cases[] = {
        {"a\xC3"
         "b",
         "a\uFFFD"
         "b"},                                             // cut short mid-character
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // an overlong slash
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xFF"
         "ok",
         "\uFFFD"
         "ok"},
        {"x\xE2\x82", "x\uFFFD\uFFFD"},  // cut off at the end of the text
    };
    for (const Case& c : cases) {
        for (Font font : {Font::Body, Font::Display}) {
            EXPECT_FLOAT_EQ(painter->MeasureText(c.bytes, kSize, font),
                            painter->MeasureText(c.readsAs, kSize, font))
                << c.readsAs;
            EXPECT_GT(Draw(c.bytes, font).count, 0);
        }
    }
}

TEST_F(TextDrawing, ScoreDigitsAreTabularAndACountingScoreAllocatesAndRasterisesNothing) {
    const float width = painter->MeasureText("0000", kSize, Font::Display);
    for (const char* digits : {"1111", "8888", "7141", "1000"}) {
        EXPECT_FLOAT_EQ(painter->MeasureText(digits, kSize, Font::Display), width) << digits;
    }
    // A loose floor: if everything measured zero, the equalities above would hold, but 0 < 0 fails
    // here.
    EXPECT_LT(painter->MeasureText("1111", kSize, Font::Body) * 0.5f, width);

    // Formats into a stack buffer so the test itself adds no allocations. The buffer is
    // overwritten before Flush, so DrawText must be finished with the characters when it returns.
    auto frame = [this](int score) {
        char line[32];
        std::snprintf(line, sizeof line, "%d", score);
        painter->Begin(kWidth, kHeight);
        painter->DrawText(line, {200, 80}, 64.0f, {1, 1, 1, 1},
                          platform::desktop::TextAlign::Center, Font::Display);
        std::snprintf(line, sizeof line, "combo x%d", score % 97);
        painter->DrawText(line, {200, 40}, 24.0f, {1, 1, 1, 1},
                          platform::desktop::TextAlign::Center, Font::Display);
        painter->Flush();
    };
    // The scores step by 137, so the large line has shown all ten digits by 959 (i = 7), and the
    // small one, score % 97, by 75 (i = 14).
    for (int i = 0; i < 20; ++i) {  // every digit has shown at both sizes
        frame(i * 137);
    }
    const auto before = painter->GlyphStats();
    bench::AllocationScope scope;
    // Scores reach five digits from i = 73 (10001), longer than any warm-up line, and must still
    // allocate nothing.
    for (int i = 20; i < 620; ++i) {
        frame(i * 137);
    }
    EXPECT_EQ(scope.Count(), 0u);
    const auto after = painter->GlyphStats();
    EXPECT_EQ(after.rasterised, before.rasterised);
    // A frame has at least 12 characters, four score digits and "combo x0", so ten lookups for
    // each of the 600 frames is a safe floor. It shows the glyphs really went through the cache.
    EXPECT_GT(after.lookups, before.lookups + 600 * 10);

    // A new character mid-level is rasterised once, then served from the cache.
    (void)painter->MeasureText("\u00E9\u00E9", 64.0f, Font::Display);
    (void)painter->MeasureText("\u00E9", 64.0f, Font::Display);
    EXPECT_EQ(painter->GlyphStats().rasterised, after.rasterised + 1);
}

TEST(TextFonts, AMissingDisplayFaceWarnsOnceAndTitlesUseTheBodyFace) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto target = OffscreenTarget::Open(200, 100, error);
    ASSERT_NE(target, nullptr) << error;
    // Capturing starts before the painter exists, so a warning raised while it is constructed is
    // counted too.
    engine::LogCapture log;
    Painter painter(target->Renderer(), FontFiles{kBody, "/nonexistent/Rounded-Bold.ttf"});
    // Several sizes, with 24 repeated, would expose a warning given per size or per draw.
    for (float size : {14.0f, 24.0f, 64.0f, 24.0f}) {
        painter.Begin(200, 100);
        painter.DrawText("Sprout 120", {5, 20}, size, {1, 1, 1, 1},
                         platform::desktop::TextAlign::Left, Font::Display);
        painter.Flush();
        EXPECT_FLOAT_EQ(painter.MeasureText("Sprout 120", size, Font::Display),
                        painter.MeasureText("Sprout 120", size, Font::Body));
    }
    int warnings = 0;
    for (const engine::LogCapture::Line& line : log.Lines()) {
        const bool aboutIt = line.text.find(
                                 "display font missing (cannot open font "
                                 "/nonexistent/Rounded-Bold.ttf)") == 0;
        warnings += aboutIt && line.level == engine::LogLevel::Warning ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(painter.FontError().empty()) << "the body face is still there";
}
