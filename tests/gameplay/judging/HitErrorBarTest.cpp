#include "gameplay/judging/HitErrorBar.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"

using gameplay::HitErrorBar;

TEST(HitErrorBar, KeepsTheLastTwentyNewestFirstWithTheirMedianAndFadingAges) {
    HitErrorBar bar;
    EXPECT_EQ(bar.MedianMs(), 0.0f);
    const std::uint64_t before = bench::AllocationCounter::Total();
    // 25 hits a second apart, 1..25 ms late with every third one early.
    for (int i = 1; i <= 25; ++i) {
        bar.Record((i % 3 == 0 ? -i : i) / 1000.0, i);
    }
    const float median = bar.MedianMs();
    EXPECT_EQ(bench::AllocationCounter::Total(), before);

    ASSERT_EQ(bar.Count(), HitErrorBar::kMarks);
    EXPECT_NEAR(bar.At(0, 25.0).lateMs, 25.0f, 1e-4f);
    EXPECT_NEAR(bar.At(1, 25.0).lateMs, -24.0f, 1e-4f);
    EXPECT_NEAR(bar.At(19, 25.0).lateMs, -6.0f, 1e-4f);  // hits 1..5 have gone
    // Hits 6..25: the early ones are -6, -9, ..., -24; the median of the twenty is between 10
    // and 11.
    EXPECT_NEAR(median, 10.5f, 1e-4f);

    EXPECT_EQ(bar.At(0, 25.0).opacity, 1.0f);
    EXPECT_NEAR(bar.At(2, 25.0).opacity, 1.0f - 2.0f / 5.0f, 1e-6f);
    EXPECT_EQ(bar.At(19, 25.0).opacity, 0.0f);  // 19 s old: faded out but still counted
    EXPECT_EQ(bar.At(20, 25.0).opacity, 0.0f);  // past the kept marks
    bar.Clear();
    EXPECT_EQ(bar.Count(), 0u);
}
