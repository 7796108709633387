#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using engine::Log;
using engine::LogCapture;

// The audio decoder and the game log at once while a test reads what was captured; then the
// capture goes while another thread is still logging. No line is lost or torn, nothing is
// written to a sink once it has been replaced.
TEST(Log, LinesFromManyThreadsReachTheSinkWholeAndOneAtATime) {
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    {
        LogCapture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    Log::WarningFormat("thread %d line %d", t, i);
                }
            });
        }
        for (int read = 0; read < 50; ++read) {
            EXPECT_LE(capture.Lines().size(), static_cast<std::size_t>(kThreads * kLines));
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(capture.Lines().size(), static_cast<std::size_t>(kThreads * kLines));
        EXPECT_EQ(capture.Count("thread 3 line 499"), 1);
        for (const auto& line : capture.Lines()) {
            ASSERT_EQ(line.text.rfind("thread ", 0), 0u) << line.text;
        }
    }
    engine::NullLogSink quiet;
    engine::LogSink* previous = Log::SetSink(&quiet);
    std::thread late([] {
        for (int i = 0; i < 2000; ++i) {
            Log::Info("late");
        }
    });
    { LogCapture shortLived; }
    late.join();
    Log::SetSink(previous);
}
