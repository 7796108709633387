#include "OnsetPicker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using songimport::Candidate;
using songimport::PickOnsets;
using songimport::PickSettings;

std::vector<double> Times(const std::vector<songimport::TrackOnset>& track) {
    std::vector<double> t;
    for (const auto& o : track)
        t.push_back(o.timestamp);
    return t;
}

TEST(OnsetPicker, AStrongHitWinsOverTheWeakerDetectionJustBeforeIt) {
    // A pre-echo 40 ms early must not push out the hit itself.
    const auto track = PickOnsets({{0.96, 0.1f}, {1.0, 1.0f}, {1.5, 0.5f}}, 10.0, PickSettings{});
    EXPECT_EQ(Times(track), (std::vector<double>{1.0, 1.5}));
}

TEST(OnsetPicker, KeepsAtMostThreeInAnySecondPreferringTheStrongest) {
    // Four candidates 0.3 s apart fit the gap but not the density; the weakest goes.
    const auto track =
        PickOnsets({{1.0, 0.9f}, {1.3, 0.2f}, {1.6, 0.8f}, {1.9, 0.7f}}, 10.0, PickSettings{});
    EXPECT_EQ(Times(track), (std::vector<double>{1.0, 1.6, 1.9}));
}

TEST(OnsetPicker, DropsDetectionsOutsideTheClipAndFillsLengthAndStrength) {
    const auto track =
        PickOnsets({{-0.01, 1.0f}, {0.5, 0.5f}, {2.0, 1.0f}, {4.0, 1.0f}}, 4.0, PickSettings{});
    ASSERT_EQ(Times(track), (std::vector<double>{0.5, 2.0}));
    EXPECT_DOUBLE_EQ(track[0].length, 1.5);
    EXPECT_DOUBLE_EQ(track[1].length, 2.0);  // to the clip's end
    EXPECT_FLOAT_EQ(track[0].strength, 0.5f);
    EXPECT_FLOAT_EQ(track[1].strength, 1.0f);
}

TEST(OnsetPicker, HoldsTheAverageDensityOverAnyFourSeconds) {
    // A candidate every 0.3 s fits the gap and the burst rule (three a second) but not the
    // average: no more than 2.75 a second over any 4 s, the strongest kept.
    std::vector<Candidate> candidates;
    for (int i = 0; i < 40; ++i)
        candidates.push_back({1.0 + 0.3 * i, i % 3 == 0 ? 1.0f : 0.5f});
    const std::vector<double> t = Times(PickOnsets(candidates, 20.0, PickSettings{}));
    ASSERT_GE(t.size(), 20u);
    for (std::size_t i = 11; i < t.size(); ++i)
        EXPECT_GE(t[i] - t[i - 11], 4.0 - 1e-9) << "at " << t[i];
    std::size_t strong = 0;
    for (double x : t)
        strong += std::lround((x - 1.0) / 0.3) % 3 == 0 ? 1 : 0;
    EXPECT_EQ(strong, 14u);  // every strong one
}

}  // namespace
