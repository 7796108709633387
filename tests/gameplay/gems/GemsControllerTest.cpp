/*
 * Checks the limits of the gem balance: it can be spent down to exactly zero, and additions stop
 * at the largest 32-bit value.
 */
#include "gameplay/gems/GemsController.h"

#include <gtest/gtest.h>

#include <limits>

TEST(GemsController, SpendingTheWholeBalanceIsAllowedButNotMore) {
    gameplay::GemsController wallet(30);
    EXPECT_TRUE(wallet.CanSubstract(30));
    EXPECT_FALSE(wallet.CanSubstract(31));
    wallet.SubstractGems(30);
    EXPECT_EQ(wallet._numGems.Value(), 0);
    wallet.AddGems(10);
    EXPECT_EQ(wallet._numGems.Value(), 10);
}

TEST(GemsController, HugeAmountsSaturateInsteadOfWrapping) {
    // Only 5 below the maximum, so adding 100 would pass it by 95; a wrapped sum would turn
    // negative and fail the checks below.
    gameplay::GemsController wallet(std::numeric_limits<std::int32_t>::max() - 5);
    wallet.AddGems(100);
    EXPECT_EQ(wallet._numGems.Value(), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(wallet.CanSubstract(std::numeric_limits<std::int32_t>::max()));
    gameplay::GemsController empty(0);
    EXPECT_FALSE(empty.CanSubstract(1));
    EXPECT_TRUE(empty.CanSubstract(-5));  // a negative price gives gems; the wallet allows it
}
