// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bootdisk/partitionsizerules.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMiB = 1048576;

// A USB drive of 2,015,232 sectors: 32 sectors per track, 16 heads.
TEST(PartitionSizeRules, DriveWithATidyGeometry) {
    const PartitionSizeRules rules(512, 2015232, 32, 16);
    EXPECT_EQ(rules.Track(), 16384u);
    EXPECT_EQ(rules.Cylinder(), 262144u);
    EXPECT_EQ(rules.Minimum(), 4177920u); // 16 cylinders less one track
    EXPECT_EQ(rules.Maximum(), 2015232u * 512 - 16384);
    struct Case {
        std::uint64_t mib;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {100, 400 * 262144 - 16384}, // 400 cylinders less one track
        {1, 16 * 262144 - 16384},    // brought up to the minimum
        {4, 16 * 262144 - 16384},
        {5000, 3936 * 262144 - 16384}, // brought down to the maximum: every whole cylinder
        {984, 3936 * 262144 - 16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules.ExactSize(c.mib), c.bytes) << c.mib;
    }
}

TEST(PartitionSizeRules, MinimumOfLargeCylinders) {
    // 63 sectors, 255 heads: one cylinder is more than 4 MiB.
    const PartitionSizeRules big(512, 1000003, 63, 255);
    EXPECT_EQ(big.Minimum(), 8225280u - 32256);
    // 63 sectors, 16 heads: as many whole cylinders as make 4 MiB, less one track.
    const PartitionSizeRules small(512, 1008 * 100, 63, 16);
    EXPECT_EQ(small.Minimum(), 8 * 516096u - 32256);
    EXPECT_EQ(small.ExactSize(4), 8 * 516096u - 32256);
}

// The maximum in whole MiB may lie past the end of the disk; the partition
// never does.
TEST(PartitionSizeRules, NeverPastTheEndOfTheDisk) {
    // 1000.66 MiB: 4002 whole cylinders of 256 KiB and part of another. The
    // maximum, 1000.64 MiB, is 1001 in whole MiB.
    const std::uint64_t sectors = 2049344;
    const PartitionSizeRules rules(512, sectors, 32, 16);
    const std::uint64_t exact = rules.ExactSize(PartitionSizeRules::WholeMib(rules.Maximum()));
    EXPECT_GT(PartitionSizeRules::WholeMib(rules.Maximum()) * kMiB, sectors * 512 - 16384);
    EXPECT_LE(exact + 16384, sectors * 512);
    EXPECT_EQ((exact + 16384) % 262144, 0u);
    EXPECT_EQ(exact, sectors * 512 / 262144 * 262144 - 16384);
}

TEST(PartitionSizeRules, DisksTooSmallForAPartition) {
    EXPECT_FALSE(PartitionSizeRules(512, 300, 63, 255).DiskLargeEnough());
    EXPECT_EQ(PartitionSizeRules(512, 300, 63, 255).ExactSize(1), 0u);
    EXPECT_FALSE(PartitionSizeRules(512, 0, 32, 16).DiskLargeEnough());
    // A disk smaller than the minimum but of whole cylinders still takes one.
    const PartitionSizeRules oneMiB(512, 2048, 32, 16);
    EXPECT_TRUE(oneMiB.DiskLargeEnough());
    EXPECT_EQ(oneMiB.ExactSize(4), 4 * 262144u - 16384);
}

TEST(PartitionSizeRules, WholeMibRoundsHalvesUp) {
    EXPECT_EQ(PartitionSizeRules::WholeMib(kMiB / 2 - 1), 0u);
    EXPECT_EQ(PartitionSizeRules::WholeMib(kMiB / 2), 1u);
    EXPECT_EQ(PartitionSizeRules::WholeMib(104841216), 100u); // 99.98 MiB
}

TEST(FileSystemLimits, EveryBoundary) {
    struct Case {
        FatKind chosen;
        std::uint64_t mb;
        int message; // 0: the choice suits the size
        FatKind switchTo;
    };
    const Case cases[] = {
        {FatKind::Fat12, 1, 0, {}},
        {FatKind::Fat12, 16, 0, {}},
        {FatKind::Fat12, 17, 212, FatKind::Fat16},
        {FatKind::Fat12, 256, 212, FatKind::Fat16},
        {FatKind::Fat12, 257, 214, FatKind::Fat32},
        {FatKind::Fat16, 15, 216, FatKind::Fat12},
        {FatKind::Fat16, 16, 0, {}},
        {FatKind::Fat16, 2048, 0, {}},
        {FatKind::Fat16, 2049, 218, FatKind::Fat32},
        {FatKind::Fat32, 16, 220, FatKind::Fat12},
        {FatKind::Fat32, 17, 222, FatKind::Fat16},
        {FatKind::Fat32, 31, 222, FatKind::Fat16},
        {FatKind::Fat32, 32, 0, {}},
        {FatKind::Fat32, 32768, 0, {}},
    };
    for (const Case& c : cases) {
        const std::optional<FileSystemLimit> limit = FileSystemLimitFor(c.chosen, c.mb);
        SCOPED_TRACE(std::string(FatKindName(c.chosen)) + " " + std::to_string(c.mb) + " MB");
        if (c.message == 0) {
            EXPECT_FALSE(limit);
            continue;
        }
        ASSERT_TRUE(limit);
        EXPECT_EQ(limit->message, c.message);
        EXPECT_EQ(limit->switchTo, c.switchTo);
    }
}

TEST(FileSystemLimits, DefaultKind) {
    EXPECT_EQ(DefaultFatKind(16 * kMiB - 1), FatKind::Fat12);
    EXPECT_EQ(DefaultFatKind(16 * kMiB), FatKind::Fat16);
}

} // namespace
