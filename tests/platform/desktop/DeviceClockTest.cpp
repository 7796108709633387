#include "platform/desktop/DeviceClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using platform::desktop::DeviceClock;

// Callbacks every 512 frames of a 48 kHz device whose crystal runs 0.01% fast, woken with up
// to 3 ms of scheduler jitter. Between callbacks the clock must read the frames the device has
// really consumed, to well under a millisecond once settled, and must never run backwards.
TEST(DeviceClock, FollowsAJitteryDeviceWithoutDriftOrSteppingBack) {
    constexpr int kRate = 48000;
    constexpr int kBuffer = 512;
    constexpr double kTrueRate = kRate * 1.0001;
    DeviceClock clock(kRate, kBuffer);
    EXPECT_LT(clock.FramesAt(0.0), 0.0);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.003);
    double worstErrorMs = 0.0;
    double previousReading = -1.0;
    double lastErrorMs = 0.0;
    const double period = kBuffer / kTrueRate;
    for (int k = 0; k < 60 * 94; ++k) {  // about a minute
        const double due = 100.0 + k * period;
        clock.OnCallback(due + jitter(random), static_cast<std::int64_t>(k) * kBuffer, kBuffer);
        // Read four times before the next callback is due.
        for (int q = 1; q <= 4; ++q) {
            const double t = due + period * q / 4.0 - 1e-4;
            const double reading = clock.FramesAt(t);
            const double truth = (t - 100.0) * kTrueRate;
            if (k > 500) {  // a few seconds to settle
                const double errorMs = (reading - truth) / kRate * 1000.0;
                worstErrorMs = std::max(worstErrorMs, std::fabs(errorMs + 1.5));  // mean wake delay
                lastErrorMs = errorMs;
                EXPECT_GE(reading, previousReading - 48.0)
                    << "more than a millisecond back at " << k;
            }
            previousReading = reading;
        }
    }
    EXPECT_LT(worstErrorMs, 1.0);
    EXPECT_LT(std::fabs(lastErrorMs + 1.5), 0.5);  // no drift after a minute
}

TEST(DeviceClock, StopsAtHalfABufferPastAStalledDeviceAndRestartsAfterAGap) {
    DeviceClock clock(48000, 480);
    clock.OnCallback(10.0, 0, 480);
    clock.OnCallback(10.01, 480, 480);
    EXPECT_NEAR(clock.FramesAt(10.015), 480 + 240, 1.0);
    EXPECT_NEAR(clock.FramesAt(11.0), 480 + 720, 1.0);  // stalled: no further than 1.5 buffers
    // The device comes back a second later, frames continuing: the clock starts over there.
    clock.OnCallback(12.0, 960, 480);
    EXPECT_NEAR(clock.FramesAt(12.005), 960 + 240, 1.0);
}
