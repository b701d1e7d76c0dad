// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fattable.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::uint8_t> Head(const FatTable& fat, std::size_t n) {
    return std::vector<std::uint8_t>(fat.Bytes().begin(),
                                     fat.Bytes().begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(FatTable, NewTablesStartWithTheMediaByte) {
    EXPECT_EQ(Head(FatTable(FatKind::Fat12, 1), 4), (std::vector<std::uint8_t>{0xF8, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(Head(FatTable(FatKind::Fat16, 1), 5),
              (std::vector<std::uint8_t>{0xF8, 0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(Head(FatTable(FatKind::Fat32, 1), 9),
              (std::vector<std::uint8_t>{0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}));
    EXPECT_EQ(FatTable(FatKind::Fat12, 3).Capacity(), 1024u);
    EXPECT_EQ(FatTable(FatKind::Fat16, 3).Capacity(), 768u);
    EXPECT_EQ(FatTable(FatKind::Fat32, 3).Capacity(), 384u);
}

// FAT12 packs two entries into three bytes: entry 2 takes byte 3 and the low
// half of byte 4, entry 3 the high half of byte 4 and byte 5.
TEST(FatTable, Fat12EntriesShareTheirMiddleByte) {
    FatTable fat(FatKind::Fat12, 1);
    fat.Set(3, 0xABC);
    fat.Set(2, 0x123);
    fat.Set(4, 0xFFF);
    EXPECT_EQ(Head(fat, 8), (std::vector<std::uint8_t>{0xF8, 0xFF, 0xFF, 0x23, 0xC1, 0xAB, 0xFF, 0x0F}));
    EXPECT_EQ(fat.Get(2), 0x123u);
    EXPECT_EQ(fat.Get(3), 0xABCu);
    EXPECT_EQ(fat.Get(4), 0xFFFu);
    EXPECT_EQ(fat.Get(5), 0u);
    // Rewriting one entry leaves its neighbours alone.
    fat.Set(3, 0x004);
    EXPECT_EQ(fat.Get(2), 0x123u);
    EXPECT_EQ(fat.Get(4), 0xFFFu);
    EXPECT_EQ(fat.Get(3), 0x004u);
}

TEST(FatTable, WideEntriesAreLittleEndian) {
    FatTable fat16(FatKind::Fat16, 1);
    fat16.Set(2, 0x1234);
    EXPECT_EQ(fat16.Bytes()[4], 0x34);
    EXPECT_EQ(fat16.Bytes()[5], 0x12);
    FatTable fat32(FatKind::Fat32, 1);
    fat32.Set(2, 0x0ABCDEF1);
    EXPECT_EQ(Head(fat32, 12)[8], 0xF1);
    EXPECT_EQ(Head(fat32, 12)[11], 0x0A);
    EXPECT_EQ(fat32.Get(2), 0x0ABCDEF1u);
    EXPECT_EQ(fat32.EndOfChain(), 0x0FFFFFFFu);
}

TEST(FatTable, FindsTheNextFreeCluster) {
    FatTable fat(FatKind::Fat12, 1); // 341 entries
    fat.Set(2, 3);
    fat.Set(3, fat.EndOfChain());
    fat.Set(5, fat.EndOfChain());
    EXPECT_EQ(fat.NextFree(0, 300), 4u);
    EXPECT_EQ(fat.NextFree(5, 300), 6u);
    EXPECT_EQ(fat.NextFree(6, 6), 6u);       // nothing below the limit: the limit
    EXPECT_EQ(fat.NextFree(400, 500), 500u); // past the table: none
}

TEST(FatTable, RemembersTheSectorsThatChanged) {
    FatTable fat(FatKind::Fat16, 4);
    EXPECT_EQ(fat.FirstDirtySector(), 0u);
    EXPECT_EQ(fat.DirtyEndSector(), 4u); // a new table is written whole
    fat.MarkClean();
    EXPECT_EQ(fat.FirstDirtySector(), fat.DirtyEndSector());
    fat.Set(300, 1); // byte 600: sector 1
    fat.Set(700, 1); // byte 1400: sector 2
    EXPECT_EQ(fat.FirstDirtySector(), 1u);
    EXPECT_EQ(fat.DirtyEndSector(), 3u);

    // A FAT12 entry whose bytes straddle two sectors marks both.
    FatTable fat12(FatKind::Fat12, 2);
    fat12.MarkClean();
    fat12.Set(341, 0xFFF); // bytes 511 and 512
    EXPECT_EQ(fat12.FirstDirtySector(), 0u);
    EXPECT_EQ(fat12.DirtyEndSector(), 2u);
}

} // namespace
