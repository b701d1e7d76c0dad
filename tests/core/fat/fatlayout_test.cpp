// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fatlayout.h"

#include <gtest/gtest.h>

namespace {

// Byte offset of the partition, which starts at disk sector 32. Layout sectors count from the disk
// start, so the checks below add 32 to partition-relative counts.
constexpr std::uint64_t kStart = 32 * 512; // the partition at the second track of 32 sectors

// One expected layout per partition length. totalSectors is below sectors only where the cluster
// count is capped. Fat12Largest has 8 reserved + 2 * 13 FAT + 32 root sectors = 66, plus 4084 * 8
// = 32672 cluster sectors, so it ends at 32738 of 32768.
struct LayoutCase {
    const char* name;
    FatKind kind;
    std::uint64_t sectors; // partition length
    std::uint32_t sectorsPerCluster;
    std::uint32_t fatSectors;
    std::uint32_t clusters;
    std::uint32_t totalSectors; // what the boot sector claims
};

// Boundaries of the cluster size tables, and the sizes where a kind would
// number more clusters than it can.
const LayoutCase kLayouts[] = {
    {"Fat12FloppySized", FatKind::Fat12, 2880, 1, 9, 2822, 2880},
    {"Fat12JustAboveFloppy", FatKind::Fat12, 2881, 4, 3, 708, 2881},
    {"Fat12SmallestPartition", FatKind::Fat12, 8160, 4, 6, 2027, 8160},
    {"Fat12Largest", FatKind::Fat12, 32768, 8, 13, 4084, 32738}, // 4087 clusters fit, 4084 are numbered
    {"Fat16At32MiB", FatKind::Fat16, 65536, 1, 257, 64982, 65536},
    {"Fat16JustAbove32MiB", FatKind::Fat16, 65537, 2, 129, 32619, 65537},
    {"Fat16At100MB", FatKind::Fat16, 204768, 4, 200, 51082, 204768},
    {"Fat16Largest", FatKind::Fat16, 4194304, 64, 257, 65524, 4194090},
    {"Fat16CylinderBelow2GiB", FatKind::Fat16, 4194272, 64, 256, 65524, 4194088},
    {"Fat32At64MiB", FatKind::Fat32, 131072, 1, 1025, 128984, 131072},
    {"Fat32JustAbove64MiB", FatKind::Fat32, 131073, 2, 513, 65004, 131073},
    {"Fat32At1GiB", FatKind::Fat32, 2097152, 8, 2049, 261627, 2097152},
    {"Fat32Largest", FatKind::Fat32, 67108864, 32, 16385, 2096126, 67108864},
    {"Fat32TwoClusters", FatKind::Fat32, 42, 1, 1, 2, 42},
};

class FatLayoutSizes : public testing::TestWithParam<LayoutCase> {};

TEST_P(FatLayoutSizes, ClusterSizeFatSizeAndClusterCount) {
    const LayoutCase& c = GetParam();
    const std::optional<FatLayout> layout = ComputeFatLayout(c.kind, kStart, c.sectors * 512);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->sectorsPerCluster, c.sectorsPerCluster);
    EXPECT_EQ(layout->fatSectors, c.fatSectors);
    EXPECT_EQ(layout->clusterCount, c.clusters);
    EXPECT_EQ(layout->totalSectors, c.totalSectors);
    const bool fat32 = c.kind == FatKind::Fat32;
    // FAT32 reserves 38 sectors and has no fixed root entries. FAT12 and FAT16 reserve 8 and hold
    // 512 root entries, which take 32 sectors of 32-byte slots.
    EXPECT_EQ(layout->reservedSectors, fat32 ? 38u : 8u);
    EXPECT_EQ(layout->rootEntries, fat32 ? 0u : 512u);
    // Every cluster the boot sector implies lies in the partition and has a FAT entry.
    const std::uint64_t dataEnd = layout->FirstDataSector() + std::uint64_t{c.clusters} * c.sectorsPerCluster;
    // FirstDataSector is disk-absolute, so dataEnd is too. For Fat12Largest it is 32 + 66 + 32672
    // = 32770, which is within 32 + 32768 and equal to 32 + 32738.
    EXPECT_LE(dataEnd, 32 + c.sectors);
    EXPECT_LE(dataEnd, 32 + std::uint64_t{layout->totalSectors});
    // Clusters are numbered from 2, so the FAT needs two entries more than the cluster count.
    // Fat16Largest needs 65526, and its 257 sectors of 256 entries give 65792.
    EXPECT_GE(FatEntryCapacity(c.kind, layout->fatSectors), c.clusters + 2);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, FatLayoutSizes, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FatLayout, LengthsWithoutAClusterSizeOrRoomAreRefused) {
    struct Case {
        FatKind kind;
        std::uint64_t bytes;
    };
    // The first three lengths are one sector past each kind's largest accepted case (16 MiB, 2
    // GiB, 32 GiB). For FAT32, 41 sectors leave a single sector after the 38 reserved and two
    // 1-sector FATs, and that sector is only the root directory's cluster.
    const Case cases[] = {
        {FatKind::Fat12, 16 * 1048576ull + 512},
        {FatKind::Fat16, 2 * 1073741824ull + 512},
        {FatKind::Fat32, 32 * 1073741824ull + 512},
        {FatKind::Fat12, 40 * 512},         // less than the reserved sectors, FATs and root directory
        {FatKind::Fat32, 41 * 512},         // no cluster besides the root directory's
        {FatKind::Fat16, 1000 * 512 + 100}, // not whole sectors
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ComputeFatLayout(c.kind, kStart, c.bytes)) << FatKindName(c.kind) << " " << c.bytes;
    }
}

TEST(FatLayout, WhereTheRootDirectoryAndClustersLie) {
    // In the 100 MB FAT16 case, 8 reserved sectors and two FATs of 200 sectors put the fixed root
    // directory, addressed as cluster 1, at disk sector 440. Cluster 2 follows its 32 sectors, and
    // each later cluster adds 4.
    const FatLayout fat16 = *ComputeFatLayout(FatKind::Fat16, kStart, 204768 * 512ull);
    EXPECT_EQ(fat16.FirstFatSector(), 32u + 8);
    EXPECT_EQ(fat16.SecondFatSector(), 32u + 8 + 200);
    EXPECT_EQ(fat16.ClusterOffset(1), (32u + 8 + 400) * 512); // cluster 1: the fixed root directory
    EXPECT_EQ(fat16.ClusterOffset(2), (32u + 8 + 400 + 32) * 512);
    EXPECT_EQ(fat16.ClusterOffset(5), (32u + 8 + 400 + 32 + 3 * 4) * 512);
    EXPECT_EQ(fat16.DirectoryCluster(), 1u);
    EXPECT_EQ(fat16.DirectorySectors(), 32u);

    const FatLayout fat32 = *ComputeFatLayout(FatKind::Fat32, kStart, 2097152 * 512ull);
    // On FAT32 the root directory is the first data cluster, 2, right after the two 2049-sector
    // FATs, and DirectorySectors is one 8-sector cluster.
    EXPECT_EQ(fat32.DirectoryCluster(), 2u);
    EXPECT_EQ(fat32.ClusterOffset(2), (32u + 38 + 2 * 2049) * 512);
    EXPECT_EQ(fat32.ClusterOffset(3), (32u + 38 + 2 * 2049 + 8) * 512);
    EXPECT_EQ(fat32.DirectorySectors(), 8u);
}

TEST(FatKind, FromAndToPartitionTypes) {
    struct Case {
        std::uint8_t type;
        std::optional<FatKind> kind;
    };
    // Several partition types map to each kind, while PartitionTypeOfFatKind returns a single type
    // per kind. Types outside the list give nullopt.
    const Case cases[] = {
        {0x01, FatKind::Fat12}, {0x04, FatKind::Fat16}, {0x06, FatKind::Fat16}, {0x0E, FatKind::Fat16},
        {0x1E, FatKind::Fat16}, {0x0B, FatKind::Fat32}, {0x0C, FatKind::Fat32}, {0x1B, FatKind::Fat32},
        {0x1C, FatKind::Fat32}, {0x07, std::nullopt},   {0x83, std::nullopt},   {0x00, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FatKindOfPartitionType(c.type), c.kind) << int(c.type);
    }
    EXPECT_EQ(PartitionTypeOfFatKind(FatKind::Fat12), 0x01);
    EXPECT_EQ(PartitionTypeOfFatKind(FatKind::Fat16), 0x0E);
    EXPECT_EQ(PartitionTypeOfFatKind(FatKind::Fat32), 0x0C);
}

} // namespace
