// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/partitioninfo.h"

#include <gtest/gtest.h>

namespace {

// The 32-byte record holds the offset and the length as little-endian 64-bit values, then the
// hidden sectors and the number as 32-bit values. One byte each follows for type, boot, recognized
// and rewrite, and four zero bytes close the record.
TEST(PartitionInfoTest, RecordHasTheSystemLayout) {
    CPartitionInfo p;
    p.StartingOffset = 0x0102030405060708ull;
    p.PartitionLength = 0x1112131415161718ull;
    p.HiddenSectors = 0x21222324;
    p.PartitionNumber = 3;
    p.PartitionType = 0x0C;
    p.BootIndicator = 1;
    p.RecognizedPartition = 1;
    p.RewritePartition = 0;
    const std::array<std::uint8_t, 32> expected = {
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,
        0x24, 0x23, 0x22, 0x21, 0x03, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(p.ToRecord(), expected);
    // Reading the bytes back must give an equal record, which keeps ToRecord and FromRecord
    // inverse to each other.
    EXPECT_EQ(CPartitionInfo::FromRecord(expected), p);
}

// AddPartition numbers each entry by its position in the list, starting at 1, and ignores the
// number passed in. All other fields are copied as given.
TEST(PartitionInfoTest, AddingNumbersFromTheListCount) {
    PartitionList list;
    CPartitionInfo p;
    p.PartitionNumber = 9;
    p.PartitionType = 0x83;
    AddPartition(list, p);
    AddPartition(list, p);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].PartitionNumber, 1u);
    EXPECT_EQ(list[1].PartitionNumber, 2u);
    EXPECT_EQ(list[1].PartitionType, 0x83);
}

TEST(PartitionInfoTest, TypeNames) {
    struct Case {
        std::uint8_t type;
        const char* name;
    };
    // Types without a name of their own, such as 0x42 and 0xFF, map to "Unknown".
    const Case cases[] = {{0x00, "Unallocated"},    {0x0B, "FAT32"},   {0x0C, "FAT32 [LBA]"},
                          {0x0F, "Extended [LBA]"}, {0x42, "Unknown"}, {0x83, "Linux Ext2/Ext3"},
                          {0xFC, "VMware Swap"},    {0xFF, "Unknown"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(TypeName(c.type), c.name) << int(c.type);
    }
}

} // namespace
