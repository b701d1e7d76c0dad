// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/mountinfo.h"

#include <gtest/gtest.h>

namespace {

// The text covers optional fields ("shared:5 master:1") before the "-" separator, a \040 escape
// for a space in a mount point, a line with no fields and a line ending at the separator. Only
// three entries come out, so lines the parser cannot read are skipped rather than failing the
// parse.
TEST(MountInfoTest, ParsesDevicesMountPointsAndEscapes) {
    const char* text = "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
                       "40 27 8:17 / /media/My\\040Stick rw,nosuid shared:5 master:1 - vfat /dev/sdb1 rw\n"
                       "41 27 0:45 /@home /home rw - btrfs /dev/nvme0n1p2 rw\n"
                       "garbage line\n"
                       "42 27 8:18 / /mnt rw -\n";
    auto entries = platform::ParseMountInfo(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].major, 254u);
    EXPECT_EQ(entries[0].minor, 0u);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].source, "/dev/vda");
    EXPECT_EQ(entries[1].mountPoint, "/media/My Stick");
    EXPECT_EQ(entries[1].fileSystem, "vfat");
    EXPECT_EQ(entries[1].minor, 17u);
    EXPECT_EQ(entries[2].root, "/@home");
    EXPECT_EQ(entries[2].source, "/dev/nvme0n1p2");
}

TEST(MountInfoTest, ThisProcessHasARoot) {
    bool root = false;
    // Reads this process's live mount table and expects at least one entry mounted at "/".
    for (const auto& entry : platform::ReadMountInfo()) {
        root = root || entry.mountPoint == "/";
    }
    EXPECT_TRUE(root);
}

} // namespace
