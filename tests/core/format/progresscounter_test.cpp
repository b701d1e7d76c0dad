// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/format/progresscounter.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ProgressCounterTest, Figures) {
    struct Case {
        std::uint32_t start, now;
        std::uint64_t done, total;
        ProgressFigures expected;
    };
    // Elapsed time is counted as now - start + 1 ms in unsigned arithmetic. The wrapped case gives
    // 0x200 + 1 = 513 ms, so 512 * 1000 / 513 = 998 B/s. A zero total yields 0 % without dividing.
    const Case cases[] = {
        // Nothing moved after two seconds: no speed, the whole total remains.
        {1000, 3000, 0, 5000, {0, 0, 2, 5000}},
        // 10 MiB of 20 MiB in 10 seconds (10001 ms counted).
        {0, 10000, 10485760, 20971520, {50, 1048471, 10, 10}},
        // The tick counter wrapped between start and now.
        {0xFFFFFF00u, 0x00000100u, 512, 1024, {50, 998, 0, 0}},
        {5, 1004, 1024, 1024, {100, 1024, 1, 0}},
        {0, 100, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ProgressFigures f = ComputeProgress(c.start, c.now, c.done, c.total);
        EXPECT_EQ(f.percent, c.expected.percent);
        EXPECT_EQ(f.bytesPerSecond, c.expected.bytesPerSecond);
        EXPECT_EQ(f.elapsedSeconds, c.expected.elapsedSeconds);
        EXPECT_EQ(f.remainingSeconds, c.expected.remainingSeconds);
    }
}

TEST(ProgressCounterTest, StartResetsAndAddsFromAnotherThread) {
    ProgressCounter counter;
    counter.StartAt(100, 4096, 1);
    std::thread worker([&] {
        for (int i = 0; i < 8; ++i) {
            counter.Add(512);
        }
    });
    // Joining before reading makes all eight Adds of 512 visible, so the count reaches the 4096
    // total.
    worker.join();
    EXPECT_EQ(counter.BytesDone(), 4096u);
    EXPECT_EQ(counter.Formatter().FloppyFlag, 1u);
    EXPECT_EQ(counter.FiguresAt(100).percent, 100u);
    // Calling StartAt again zeroes the bytes done and replaces the start tick. Its third argument
    // becomes the formatter's FloppyFlag.
    counter.StartAt(200, 100, 0);
    EXPECT_EQ(counter.BytesDone(), 0u);
    EXPECT_EQ(counter.StartTick(), 200u);
}

} // namespace
