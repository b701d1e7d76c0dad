// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/partition/drivelayout.h"

#include <gtest/gtest.h>

namespace {

CPartitionInfo Entry(std::uint64_t startSector, std::uint64_t sectors, std::uint32_t hidden,
                     std::uint8_t type) {
    CPartitionInfo e;
    e.StartingOffset = startSector * 512;
    e.PartitionLength = sectors * 512;
    e.HiddenSectors = hidden;
    e.PartitionType = type;
    return e;
}

TEST(DriveLayoutTest, StoredFormHasCountSignatureAndRecords) {
    DriveLayout layout;
    layout.Signature = 0xA1B2C3D4;
    layout.Entries = {Entry(63, 100, 63, 0x06), Entry(0, 0, 0, 0)};
    auto bytes = layout.ToBytes();
    ASSERT_EQ(bytes.size(), 3624u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 0xD4);
    EXPECT_EQ(bytes[7], 0xA1);
    EXPECT_EQ(bytes[8 + 1], (63 * 512) >> 8); // starting offset of the first record
    EXPECT_EQ(bytes[8 + 24], 0x06);           // its type byte
    EXPECT_EQ(DriveLayout::FromBytes(bytes), layout);

    bytes[0] = 200; // more than the record has room for
    EXPECT_EQ(DriveLayout::FromBytes(bytes).Entries.size(), DriveLayout::kMaxEntries);
}

// The layout of a disk with two primary partitions and an extended partition
// holding two logical ones, as the system lays it out: four entries per table.
DriveLayout TwoPrimariesTwoLogicals(std::uint64_t l1, std::uint64_t l2, std::uint64_t m1, std::uint64_t m2) {
    DriveLayout layout;
    const std::uint64_t ext = 63 + l1 + l2;
    layout.Entries = {Entry(63, l1, 63, 0x0C), Entry(63 + l1, l2, static_cast<std::uint32_t>(63 + l1), 0x83),
                      Entry(ext, 63 + m1 + 63 + m2, static_cast<std::uint32_t>(ext), 0x05), Entry(0, 0, 0, 0),
                      // first extended boot record: the logical partition and the link to the next one
                      Entry(ext + 63, m1, 63, 0x07),
                      Entry(ext + 63 + m1, 63 + m2, static_cast<std::uint32_t>(63 + m1), 0x05),
                      Entry(0, 0, 0, 0), Entry(0, 0, 0, 0),
                      // second extended boot record
                      Entry(ext + 63 + m1 + 63, m2, 63, 0x0B), Entry(0, 0, 0, 0), Entry(0, 0, 0, 0),
                      Entry(0, 0, 0, 0)};
    return layout;
}

TEST(DriveLayoutTest, UsedSpaceOfAPhysicalDrive) {
    DriveLayout layout = TwoPrimariesTwoLogicals(1000, 2000, 3000, 4000);
    PartitionList list;
    std::uint64_t used = BuildPartitionList(layout, true, 512, list);
    // End of the first partition, the second one, and each logical partition with
    // the gap in front of it.
    EXPECT_EQ(used, (63 + 1000) * 512ull + 2000 * 512ull + (63 + 3000) * 512ull + (63 + 4000) * 512ull);
    ASSERT_EQ(list.size(), 4u);
    const std::uint8_t types[] = {0x0C, 0x83, 0x07, 0x0B};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].PartitionNumber, i + 1);
        EXPECT_EQ(list[i].PartitionType, types[i]);
    }
    // The numbers given to the listed entries are written into the layout too.
    EXPECT_EQ(layout.Entries[0].PartitionNumber, 1u);
    EXPECT_EQ(layout.Entries[4].PartitionNumber, 3u);
    EXPECT_EQ(layout.Entries[8].PartitionNumber, 4u);
    EXPECT_EQ(layout.Entries[2].PartitionNumber, 0u); // extended entries are not listed
}

TEST(DriveLayoutTest, OneLogicalPartitionAfterAPrimary) {
    // A primary partition at sector 63 of L sectors, an extended partition with
    // one logical partition of M sectors 63 sectors into it.
    const std::uint64_t L = 20000, M = 5000;
    DriveLayout layout;
    layout.Entries = {Entry(63, L, 63, 0x06),
                      Entry(63 + L, 63 + M, static_cast<std::uint32_t>(63 + L), 0x05),
                      Entry(0, 0, 0, 0),
                      Entry(0, 0, 0, 0),
                      Entry(63 + L + 63, M, 63, 0x06),
                      Entry(0, 0, 0, 0),
                      Entry(0, 0, 0, 0),
                      Entry(0, 0, 0, 0)};
    PartitionList list;
    EXPECT_EQ(BuildPartitionList(layout, true, 512, list), 63 * 512 + L * 512 + 63 * 512 + M * 512);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].PartitionNumber, 2u);
}

TEST(DriveLayoutTest, EmptyFirstEntryCountsOnlyTheLengths) {
    DriveLayout layout;
    layout.Entries = {Entry(0, 0, 0, 0), Entry(2048, 1000, 2048, 0x83)};
    PartitionList list;
    EXPECT_EQ(BuildPartitionList(layout, true, 512, list), 1000u * 512);
    // Gaps between primary partitions are not counted.
    layout.Entries = {Entry(63, 100, 63, 0x83), Entry(10000, 100, 10000, 0x83)};
    EXPECT_EQ(BuildPartitionList(layout, true, 512, list), (63 + 100 + 100) * 512u);
}

TEST(DriveLayoutTest, VolumeCountsItsLength) {
    DriveLayout layout;
    layout.Entries = {Entry(2048, 4096, 2048, 0x0B)};
    PartitionList list;
    EXPECT_EQ(BuildPartitionList(layout, false, 512, list), 4096u * 512);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(TypeName(list[0]), "FAT32");
}

TEST(DriveLayoutTest, LbaTypes) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0x01, 0x0E}, {0x04, 0x0E}, {0x06, 0x0E}, {0x0E, 0x0E}, {0x1E, 0x0E}, {0x0B, 0x0C},
        {0x0C, 0x0C}, {0x1B, 0x0C}, {0x1C, 0x0C}, {0x07, 0x07}, {0x83, 0x83}, {0x00, 0x00}};
    for (auto [type, lba] : cases) {
        EXPECT_EQ(LbaPartitionType(type), lba) << int(type);
    }
}

} // namespace
