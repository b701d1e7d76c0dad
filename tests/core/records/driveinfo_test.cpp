// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/driveinfo.h"

#include <gtest/gtest.h>

namespace {

// Reset clears every field set here, including the flag inside the nested Formatter. It leaves
// BYTESPERSEC at 512 rather than zero, so a reset record still has a usable sector size.
TEST(DriveInfoTest, ResetGivesEmptyRecordWith512BytesPerSector) {
    DriveInfo info;
    info.DRIVETYPE = kDriveTypeFloppy;
    info.SECTORSTOTAL = 5;
    info.Formatter.FloppyFlag = 1;
    info.Reset();
    EXPECT_EQ(info.BYTESPERSEC, 512u);
    EXPECT_EQ(info.SECTORSTOTAL, 0u);
    EXPECT_TRUE(info.DRIVETYPE.empty());
    EXPECT_EQ(info.Formatter.FloppyFlag, 0u);
}

// SectorsToProcess returns SECTORSTOTAL unless IgnoreUnusedSpace is nonzero; in that case only
// SECTORSUSED is counted.
TEST(DriveInfoTest, SectorsToProcess) {
    DriveInfo info;
    info.SECTORSTOTAL = 1000;
    info.SECTORSUSED = 63;
    EXPECT_EQ(SectorsToProcess(info), 1000u);
    info.IgnoreUnusedSpace = 1;
    EXPECT_EQ(SectorsToProcess(info), 63u);
}

// Only the listed sector counts have a track size, and any other count, including zero, gives no
// value. The last case adds 2^32 to a valid count, so a count cut to 32 bits would wrongly match
// 2880.
TEST(DriveInfoTest, FloppyTrackSize) {
    struct Case {
        std::uint64_t sectors;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        {720, 4608},
        {1440, 4608},
        {1600, 5120},
        {2400, 7680},
        {2880, 9216},
        {3360, 10752},
        {2900, std::nullopt},
        {2860, std::nullopt},
        {700, std::nullopt},
        {0, std::nullopt},
        {(1ull << 32) + 2880, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloppyTrackSize(c.sectors), c.expected) << c.sectors;
    }
}

// The block is one thousandth of the disk, rounded down to whole sectors, capped at 1048576 bytes
// and never below one sector. In the first case 204800 * 512 = 104857600 bytes, a thousandth of
// that is 104857.6, and that holds 204 whole sectors of 512, which is 104448.
TEST(DriveInfoTest, DefaultBlockSize) {
    struct Case {
        std::uint64_t sectors;
        std::uint32_t bytesPerSector;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {204800, 512, 104448},                    // 100 MB: 104857.6 bytes is 204 whole sectors
        {2000000, 512, 1024000},                  // just below the cap
        {4000000, 512, 1048576},                  // above the cap
        {1000, 512, 512},        {999, 512, 512}, // the rule gives 0 below 1000 sectors: one sector instead
        {1, 512, 512},           {1000000, 2048, 1048576}, {300000, 2048, 614400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultBlockSize(c.sectors, c.bytesPerSector), c.expected) << c.sectors;
    }
}

TEST(DriveInfoTest, DriveTypeTexts) {
    EXPECT_STREQ(DriveTypeText(kDriveFloppy), "Floppy Disk");
    EXPECT_STREQ(DriveTypeText(kDrivePhysical), "Physical Drive");
    // A drive type without a text gives an empty string, not null.
    EXPECT_STREQ(DriveTypeText(8), "");
}

} // namespace
