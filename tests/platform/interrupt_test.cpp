// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

// Ctrl-C, a closed terminal and a request to end are one and the same cancel.
TEST(InterruptTest, FirstInterruptIsOnlyNoted) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        platform::InterruptCatcher catcher;
        ASSERT_TRUE(catcher.Installed());
        EXPECT_FALSE(platform::InterruptPending());
        std::raise(signal);
        EXPECT_TRUE(platform::InterruptPending());
        EXPECT_TRUE(platform::InterruptPending()); // looking does not take it
        EXPECT_TRUE(platform::TakeInterrupt());
        EXPECT_FALSE(platform::InterruptPending());
        EXPECT_FALSE(platform::TakeInterrupt());
        // Once taken, the next one is a first one again.
        std::raise(signal);
        EXPECT_TRUE(platform::TakeInterrupt());
    }
}

TEST(InterruptTest, SecondInterruptEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                platform::InterruptCatcher catcher;
                std::raise(SIGINT);
                std::raise(signal);
                std::_Exit(0); // not reached
            },
            ::testing::KilledBySignal(signal), "");
    }
}

TEST(InterruptTest, LeavingRestoresThePreviousHandler) {
    static volatile std::sig_atomic_t seen = 0;
    auto previous = std::signal(SIGINT, [](int) { seen = 1; });
    {
        platform::InterruptCatcher catcher;
        std::raise(SIGINT);
        EXPECT_EQ(seen, 0);
    }
    EXPECT_FALSE(platform::InterruptPending());
    std::raise(SIGINT);
    EXPECT_EQ(seen, 1);
    std::signal(SIGINT, previous);
}

} // namespace
