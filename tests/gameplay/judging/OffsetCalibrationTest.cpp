#include "gameplay/judging/OffsetCalibration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"

using gameplay::OffsetCalibration;

namespace {

constexpr double kBeatSeconds = 0.5;  // 120 bpm
constexpr int kClicks = 32;

// A player whose taps come latencyMs after each click they hear, scattered uniformly by up to
// scatterMs; the game believes each click sounds offsetMs after it plays it.
OffsetCalibration::Result TapAlong(double latencyMs, double scatterMs, double offsetMs,
                                   std::uint32_t seed, double firstTapsOffByMs = 0.0) {
    engine::Random random(seed);
    OffsetCalibration calibration;
    for (int i = 0; i < kClicks; ++i) {
        const double click = 1.0 + i * kBeatSeconds;
        calibration.AddClick(click + offsetMs / 1000.0);
        double late =
            latencyMs + random.Range(static_cast<float>(-scatterMs), static_cast<float>(scatterMs));
        if (i < static_cast<int>(OffsetCalibration::kIgnoredTaps)) {
            late += firstTapsOffByMs;
        }
        calibration.AddTap(click + late / 1000.0);
    }
    return calibration.Measure();
}

}  // namespace

TEST(OffsetCalibration, MeasuresTheLatencyWithinThreeMsAndTappingAgainCentresNearZero) {
    struct Case {
        double latencyMs;
        std::uint32_t seed;
        double firstTapsOffByMs;  // the player finding the beat
    };
    const Case cases[] = {
        {35, 1, 0}, {35, 2, 180}, {35, 3, -150}, {-20, 1, 0}, {-20, 2, 180}, {-20, 3, -150},
    };
    for (const Case& c : cases) {
        const OffsetCalibration::Result first =
            TapAlong(c.latencyMs, 10, 0, c.seed, c.firstTapsOffByMs);
        ASSERT_TRUE(first.measured);
        EXPECT_EQ(first.tapsUsed, kClicks - OffsetCalibration::kIgnoredTaps);
        EXPECT_NEAR(first.offsetMs, c.latencyMs, 3.0) << "latency " << c.latencyMs;
        // Uniform on +-10 ms: a standard deviation of 5.8 ms.
        EXPECT_NEAR(first.spreadMs, 10.0 / std::sqrt(3.0), 2.5) << "latency " << c.latencyMs;

        // With the measured offset, what is left is the first measurement's own error, measured
        // again within 3 ms: both small, so the taps centre near 0.
        const OffsetCalibration::Result again =
            TapAlong(c.latencyMs, 10, first.offsetMs, c.seed + 100);
        ASSERT_TRUE(again.measured);
        EXPECT_NEAR(again.offsetMs, c.latencyMs - first.offsetMs, 3.0) << "latency " << c.latencyMs;
        EXPECT_LT(std::fabs(again.offsetMs), 6.0) << "latency " << c.latencyMs;
    }
}

TEST(OffsetCalibration, AStrayTapDoesNotPullTheMedianAndTooFewTapsSayNothing) {
    OffsetCalibration calibration;
    for (int i = 0; i < 20; ++i) {
        calibration.AddClick(i * kBeatSeconds);
    }
    for (int i = 0; i < 16; ++i) {
        // Every tap 30 ms late but two: one a double tap between beats, one far out.
        const double late = i == 9 ? 0.2 : i == 12 ? -0.24 : 0.03;
        calibration.AddTap(i * kBeatSeconds + late);
    }
    const OffsetCalibration::Result result = calibration.Measure();
    ASSERT_TRUE(result.measured);
    EXPECT_NEAR(result.offsetMs, 30.0, 1e-6);
    EXPECT_NEAR(result.spreadMs, 0.0, 1e-6);

    OffsetCalibration few;
    few.AddClick(0.0);
    for (std::size_t i = 0; i < OffsetCalibration::kIgnoredTaps + 7; ++i) {
        few.AddTap(0.01);
    }
    EXPECT_FALSE(few.Measure().measured);
    EXPECT_FALSE(few.Measure().tooScattered);
    EXPECT_FALSE(OffsetCalibration{}.Measure().measured);
}

TEST(OffsetCalibration, TapsScatteredPastTheLimitAreRefusedAndJustUnderItAreMeasured) {
    struct Case {
        double scatterMs;  // uniform: a standard deviation of scatter / sqrt(3)
        bool measured;
    };
    // 35 ms of spread is uniform scatter of about +-61 ms; +-150 ms is far past it.
    const Case cases[] = {{40, true}, {150, false}, {240, false}};
    for (const Case& c : cases) {
        const OffsetCalibration::Result r = TapAlong(20, c.scatterMs, 0, 7);
        EXPECT_EQ(r.measured, c.measured) << c.scatterMs << " ms, spread " << r.spreadMs;
        EXPECT_EQ(r.tooScattered, !c.measured) << c.scatterMs;
        EXPECT_EQ(r.tapsUsed, kClicks - OffsetCalibration::kIgnoredTaps);
    }
}
