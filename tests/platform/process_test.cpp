// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process.h"

#include <gtest/gtest.h>

namespace {

// A bare name is looked up on the search path and resolved to an absolute path. An absolute path
// that exists comes back unchanged. An unknown name, a missing absolute path and the empty name
// all give "".
TEST(ProcessTest, FindsProgramsOnThePath) {
    const std::string sh = platform::FindProgram("sh");
    ASSERT_FALSE(sh.empty());
    EXPECT_EQ(sh.front(), '/');
    EXPECT_EQ(platform::FindProgram(sh), sh);
    EXPECT_EQ(platform::FindProgram("no-such-program-anywhere"), "");
    EXPECT_EQ(platform::FindProgram("/no/such/program"), "");
    EXPECT_EQ(platform::FindProgram(""), "");
}

// Arguments reach the child as they are, without a shell; its exit code and
// a signal's end come back.
TEST(ProcessTest, ChildExitCodes) {
    const std::string sh = platform::FindProgram("sh");
    // In the third case "sh" becomes $0 and "a b;$(x)" becomes $1, so exit 7 happens only if the
    // argument arrives unsplit and unexpanded. In the fourth, the shell kills itself with SIGTERM
    // and Wait reports 128 + 15.
    struct Case {
        std::vector<std::string> argv;
        int exitCode;
    } cases[] = {
        {{sh, "-c", "exit 0"}, 0},
        {{sh, "-c", "exit 127"}, 127},
        {{sh, "-c", "[ \"$1\" = 'a b;$(x)' ] && exit 7", "sh", "a b;$(x)"}, 7},
        {{sh, "-c", "kill -TERM $$"}, 128 + 15},
    };
    for (const Case& c : cases) {
        platform::ChildProcess child;
        ASSERT_EQ(child.Start(c.argv), 0) << c.argv.back();
        int code = -1;
        EXPECT_TRUE(child.Wait(-1, code));
        EXPECT_EQ(code, c.exitCode) << c.argv.back();
    }
    platform::ChildProcess missing;
    // A program that cannot be started makes Start itself return nonzero.
    EXPECT_NE(missing.Start({"/no/such/program"}), 0);
}

TEST(ProcessTest, WaitingWithATimeout) {
    platform::ChildProcess child;
    ASSERT_EQ(child.Start({platform::FindProgram("sleep"), "0.3"}), 0);
    int code = -1;
    // A timeout of 0 only checks the child and returns false while the 0.3 s sleep runs; -1 waits
    // without a limit.
    EXPECT_FALSE(child.Wait(0, code)) << "still running";
    EXPECT_TRUE(child.Wait(-1, code));
    EXPECT_EQ(code, 0);
}

} // namespace
