// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/diskgeometry.h"

#include "core/records/driveinfo.h"

#include <gtest/gtest.h>

namespace {

TEST(DiskGeometry, FirstFittingRuleWins) {
    struct Case {
        std::uint64_t sectors;
        std::uint32_t sectorsPerTrack;
        std::uint32_t heads;
    };
    const Case cases[] = {
        {2015232, 32, 16},          // a multiple of 512 (also of 256 and 1008)
        {256 * 3, 32, 8},           // of 256, not of 512
        {1008 * 5, 63, 16},         // of 1008, not of 256
        {480 * 7, 32, 15},          // of 480 only
        {320 * 5, 32, 10},          // of 320, not of 480
        {512ull * 1000000, 32, 16}, // a large stick
    };
    for (const Case& c : cases) {
        const DiskGeometry geometry = GuessDiskGeometry(c.sectors);
        EXPECT_EQ(geometry.sectorsPerTrack, c.sectorsPerTrack) << c.sectors;
        EXPECT_EQ(geometry.heads, c.heads) << c.sectors;
        EXPECT_FALSE(geometry.defaulted) << c.sectors;
    }
}

TEST(DiskGeometry, NoFittingRuleTakesTheDefaultAndCountsTheLostBytes) {
    DriveInfo info;
    info.SECTORSTOTAL = 1000003; // odd: no rule fits
    const DiskGeometry geometry = GuessGeometry(info);
    EXPECT_TRUE(geometry.defaulted);
    EXPECT_EQ(info.GeomSectorsPerTrack, 63u);
    EXPECT_EQ(info.GeomHeads, 255u);
    // 62 whole cylinders of 16065 sectors, 3973 sectors after them.
    EXPECT_EQ(geometry.inaccessibleBytes, 3973u * 512);
}

TEST(DiskGeometry, StoredInTheDriveRecord) {
    DriveInfo info;
    info.SECTORSTOTAL = 480 * 7;
    GuessGeometry(info);
    EXPECT_EQ(info.GeomSectorsPerTrack, 32u);
    EXPECT_EQ(info.GeomHeads, 15u);
}

} // namespace
