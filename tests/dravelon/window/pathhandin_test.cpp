// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/pathhandin.h"

#include <gtest/gtest.h>

namespace {

// Only the last extension counts and its case is ignored: "set.ssf.bak" ends in .bak and is
// refused, and an empty path is refused as well.
TEST(PathHandInTest, SettingsFilesAreToldByTheirLastExtension) {
    const struct {
        const char* path;
        bool settings;
    } cases[] = {
        {"/home/user/wizard.ssf", true},
        {"WIZARD.SSF", true},
        {"set.Ssf", true},
        {"/home/user/stick.ifc", false},
        {"/home/user/set.ssf.bak", false},
        {"/home/user/noextension", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSettingsFilePath(c.path), c.settings) << c.path;
    }
}

TEST(PathHandInTest, OnlyPathsAreTakenFromASecondStart) {
    // No value, an empty string and two short strings starting with a slash are refused, while an
    // absolute path and a bare file name are taken.
    EXPECT_FALSE(IsHandedOverPath(std::nullopt));
    EXPECT_FALSE(IsHandedOverPath(std::string()));
    EXPECT_FALSE(IsHandedOverPath(std::string("/cfi")));
    EXPECT_FALSE(IsHandedOverPath(std::string("/FTD")));
    EXPECT_TRUE(IsHandedOverPath(std::string("/home/user/stick.ifc")));
    EXPECT_TRUE(IsHandedOverPath(std::string("stick.ifc")));
}

} // namespace
