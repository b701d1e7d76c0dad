// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/environment/environmentfacts.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gathers facts for this process; IsNt, OsClass and ConnectionTest are expected at fixed values
// here.
TEST(EnvironmentFactsTest, ThisProcess) {
    const EnvironmentFacts facts = GatherEnvironmentFacts("argv0");
    EXPECT_EQ(facts.IsNt, 1u);
    EXPECT_EQ(facts.OsClass, 0u);
    EXPECT_EQ(facts.ConnectionTest, 1u);
    EXPECT_GE(facts.MajorVersion, 2u); // any kernel this runs on
    ASSERT_FALSE(facts.ExecutablePath.empty());
    EXPECT_TRUE(std::filesystem::path(facts.ExecutablePath).is_absolute());
    // The path names this very test program.
    EXPECT_TRUE(std::filesystem::equivalent(facts.ExecutablePath, "/proc/self/exe"));
}

TEST(EnvironmentFactsTest, FirstArgumentStandsInForAnUnknownPath) {
    // An empty executable path falls back to the first argument as given, even when it is
    // relative; a null argument gives an empty path.
    EXPECT_EQ(MakeEnvironmentFacts(6, 1, "", "./dravelon").ExecutablePath, "./dravelon");
    EXPECT_EQ(MakeEnvironmentFacts(6, 1, "", nullptr).ExecutablePath, "");
    // A known path wins over the first argument, and the version numbers pass through unchanged.
    const EnvironmentFacts facts = MakeEnvironmentFacts(6, 1, "/usr/bin/dravelon", "./dravelon");
    EXPECT_EQ(facts.ExecutablePath, "/usr/bin/dravelon");
    EXPECT_EQ(facts.MajorVersion, 6u);
    EXPECT_EQ(facts.MinorVersion, 1u);
}

} // namespace
