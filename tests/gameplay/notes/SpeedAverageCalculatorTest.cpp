/*
 * Exercises an average of speeds that is held within 1 to 3 and answers 2 when there is no usable
 * input. Speeds go in through Add, and Reset clears both the count and the total.
 */
#include "gameplay/notes/SpeedAverageCalculator.h"

#include <gtest/gtest.h>

#include <vector>

using gameplay::SpeedAverageCalculator;

TEST(SpeedAverageCalculator, AveragesWithinOneToThreeAndDefaultsToTwo) {
    struct Case {
        std::vector<float> speeds;
        float expected;
    };
    // The set {-3, 2} shows that the total is judged before clamping: its average of -0.5 would be
    // clamped to 1, yet the default 2 is expected.
    const Case cases[] = {
        {{}, 2.0f},            // nothing added yet
        {{2, 4, 9}, 3.0f},     // 5, clamped down
        {{0.5f}, 1.0f},        // clamped up
        {{1.5f, 2.5f}, 2.0f},  // plain average
        {{-3, 2}, 2.0f},       // a total <= 0 is no usable average
        {{0}, 2.0f},
    };
    for (const Case& c : cases) {
        SpeedAverageCalculator calculator;
        for (float v : c.speeds) {
            calculator.Add(v);
        }
        EXPECT_FLOAT_EQ(calculator.GetAverage(), c.expected) << c.speeds.size() << " speeds";
    }
}

TEST(SpeedAverageCalculator, ResetForgetsEverySpeed) {
    SpeedAverageCalculator calculator;
    calculator.Add(2.5f);
    calculator.Reset();
    EXPECT_EQ(calculator._count, 0);
    EXPECT_FLOAT_EQ(calculator._total, 0.0f);
    EXPECT_FLOAT_EQ(calculator.GetAverage(), 2.0f);
}
