/*
 * Checks the engine's rounding, float-to-text, interpolation and rotation helpers against fixed
 * values, then the seeded random generator and the log. The numeric tests are plain calls that
 * share nothing. The log tests swap the one current sink, and the stream test has to put the
 * earlier sink back, because its own sink is a local of the loop body.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

// Ties go to the even neighbour: 0.5 gives 0 and 2.5 gives 2, where rounding halves away from zero
// would give 1 and 3.
TEST(Math, RoundsHalvesToEven) {
    struct Case {
        float in;
        int out;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    }
}

TEST(Math, ShortestTextRoundTrips) {
    EXPECT_EQ(ShortestText(0.1f), "0.1");
    EXPECT_EQ(ShortestText(3.0f), "3");
    EXPECT_EQ(ShortestText(-2.5f), "-2.5");
    // Eight digits are needed here: 0.3333333 would read back as a different float.
    EXPECT_EQ(ShortestText(1.0f / 3.0f), "0.33333334");
    // Plain decimals near 1, an exponent only far from it.
    EXPECT_EQ(ShortestText(100000.0f), "100000");
    EXPECT_EQ(ShortestText(0.0001f), "0.0001");
    EXPECT_EQ(ShortestText(10000000.0f), "1E+07");
    EXPECT_EQ(ShortestText(-0.000015f), "-1.5E-05");
    EXPECT_EQ(ShortestText(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(ShortestText(std::numeric_limits<float>::quiet_NaN()), "NaN");
    // The values take in the largest finite float and the smallest normal and denormal magnitudes.
    for (float v : {0.1f, 1e-7f, 123456.79f, 3.4028235e38f, -1.17549435e-38f,
                    std::numeric_limits<float>::denorm_min()}) {
        std::string text = ShortestText(v);
        // If parsing fails, back stays 0, which equals none of the values, so the comparison
        // catches that too.
        float back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
    }
}

TEST(Math, ClampAndLerp) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1.0f, 0.0f, 1.0f), 0.0f);
    // 2 + (4 - 2) * 0.25 = 2.5; the inverse below gives (3 - 2) / (4 - 2) = 0.5.
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 3.0f), 4.0f);  // clamped
    EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
}

TEST(Math, RotationsFollowEulerOrderAndInvert) {
    Quaternion yaw = Quaternion::Euler(0, 90, 0);
    Vector3 f = yaw * Vector3::Forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-6f);
    EXPECT_NEAR(f.z, 0.0f, 1e-6f);
    Quaternion q = Quaternion::Euler(30, 45, 60);
    Vector3 e = q.EulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3f);
    EXPECT_NEAR(e.y, 45, 1e-3f);
    EXPECT_NEAR(e.z, 60, 1e-3f);
    Vector3 v{1, 2, 3};
    Vector3 back = q.Inverse() * (q * v);
    EXPECT_NEAR(back.x, 1, 1e-5f);
    EXPECT_NEAR(back.y, 2, 1e-5f);
    EXPECT_NEAR(back.z, 3, 1e-5f);
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    // Each draw advances the generator, so a and b must make the same calls in the same order to
    // stay in step.
    Random a(42), b(42);
    bool sawMin = false;
    for (int i = 0; i < 10000; ++i) {
        float fa = a.Range(-1.0f, 1.0f);
        EXPECT_EQ(fa, b.Range(-1.0f, 1.0f));
        EXPECT_GE(fa, -1.0f);
        EXPECT_LE(fa, 1.0f);
        int ia = a.Range(0, 3);
        EXPECT_EQ(ia, b.Range(0, 3));
        EXPECT_GE(ia, 0);
        EXPECT_LT(ia, 3);  // half-open
        sawMin |= ia == 0;
    }
    EXPECT_TRUE(sawMin);
    // With equal bounds the half-open range holds no value, and the bound itself comes back.
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(2.0f, 2.0f), 2.0f);
}

TEST(Log, CaptureSeesPlainLinesAtTheirLevel) {
    LogCapture capture;
    Log::Info("hello");
    Log::WarningFormat("value %d", 3);
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Info);
    EXPECT_TRUE(capture.ContainsWarning("value 3"));
    // The line was captured, but at Info, so the level has to match as well as the text.
    EXPECT_FALSE(capture.ContainsWarning("hello"));
}

TEST(Log, AStreamPrintsLinesOfItsLevelAndAbove) {
    const struct {
        LogLevel least;
        const char* printed;
    } cases[] = {{LogLevel::Warning, "warning: value 3\n"},
                 {LogLevel::Info, "hello\nwarning: value 3\n"}};
    for (const auto& c : cases) {
        std::FILE* out = std::tmpfile();
        // This assertion leaves the test when it fails, so it comes before the sink is swapped.
        ASSERT_NE(out, nullptr);
        StreamLogSink sink(out, c.least);
        LogSink* previous = Log::SetSink(&sink);
        Log::Info("hello");
        Log::WarningFormat("value %d", 3);
        Log::SetSink(previous);
        // The position is at the end after writing, and a stream must be repositioned between
        // writing and reading.
        std::rewind(out);
        char text[128] = {};
        const std::size_t n = std::fread(text, 1, sizeof text - 1, out);
        std::fclose(out);
        EXPECT_EQ(std::string(text, n), c.printed);
    }
}
