// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fatbootsector.h"

#include "core/boot/bootcodetemplates.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

std::uint32_t U16(const FatSector& s, std::size_t at) {
    // Little-endian reads, as every multi-byte boot sector field is stored.
    return s[at] | (s[at + 1] << 8);
}
std::uint32_t U32(const FatSector& s, std::size_t at) {
    return U16(s, at) | (U16(s, at + 2) << 16);
}
// Copies n raw bytes, including spaces and zero bytes, so padded fields compare exactly.
std::string Text(const FatSector& s, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(s.data() + at), n);
}
// Compares the slot's boot code with the sector starting at at. The piece must fit before the
// sector's end.
bool HoldsPiece(const FatSector& s, std::size_t at, BootCodeSlot slot) {
    const auto piece = BootCodePiece(slot);
    return std::equal(piece.begin(), piece.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
}

struct BootSectorCase {
    const char* name;
    FatKind kind;
    std::uint64_t sectors;
    std::uint8_t jump;
    std::uint32_t totalSectors16;
    std::uint32_t totalSectors32;
    std::uint32_t fat16Sectors; // BPB_FATSz16
    const char* type;
};

// 65535 sectors still fit the 16-bit total, so the 32-bit one is 0, while 204768 does not, so the
// 16-bit field is 0. FAT32 keeps BPB_FATSz16 at 0 and stores its FAT size at offset 36. The jump
// byte plus 2 is where the code starts: 0x3C + 2 = 62 and 0x58 + 2 = 90.
const BootSectorCase kBootSectors[] = {
    {"Fat12", FatKind::Fat12, 8160, 0x3C, 8160, 0, 6, "FAT12   "},
    {"Fat16Small", FatKind::Fat16, 65535, 0x3C, 65535, 0, 256, "FAT16   "},
    {"Fat16Large", FatKind::Fat16, 204768, 0x3C, 0, 204768, 200, "FAT16   "},
    {"Fat32", FatKind::Fat32, 2097152, 0x58, 0, 2097152, 0, "FAT32   "},
};

class BootSectorFields : public testing::TestWithParam<BootSectorCase> {};

TEST_P(BootSectorFields, EveryFieldOfTheBootSector) {
    const BootSectorCase& c = GetParam();
    // The layout starts 63 sectors in and spans the case's sector count. It is dereferenced
    // without a check, so each case must be a size its kind can hold.
    const FatLayout layout = *ComputeFatLayout(c.kind, 63 * 512, c.sectors * 512);
    // The facts come back at offsets 24, 26 and 28, and the serial comes back after the extended
    // signature.
    const FatSector s = BuildBootSector(layout, BootSectorFacts{63, 255, 63, 0xA1B2C3D4});
    const bool fat32 = c.kind == FatKind::Fat32;

    EXPECT_EQ(s[0], 0xEB);
    EXPECT_EQ(s[1], c.jump);
    EXPECT_EQ(s[2], 0x90);
    EXPECT_EQ(Text(s, 3, 8), "DRAVELON");
    EXPECT_EQ(U16(s, 11), 512u);
    EXPECT_EQ(s[13], layout.sectorsPerCluster);
    // There are 38 reserved sectors for FAT32 and 8 otherwise, always two FATs, and 512 root
    // entries for FAT12 and FAT16 but 0 for FAT32.
    EXPECT_EQ(U16(s, 14), fat32 ? 38u : 8u);
    EXPECT_EQ(s[16], 2);
    EXPECT_EQ(U16(s, 17), fat32 ? 0u : 512u);
    EXPECT_EQ(U16(s, 19), c.totalSectors16);
    EXPECT_EQ(s[21], 0xF8);
    EXPECT_EQ(U16(s, 22), c.fat16Sectors);
    EXPECT_EQ(U16(s, 24), 63u);
    EXPECT_EQ(U16(s, 26), 255u);
    EXPECT_EQ(U32(s, 28), 63u);
    EXPECT_EQ(U32(s, 32), c.totalSectors32);
    // The extended fields begin at 36 for FAT12 and FAT16 and at 64 for FAT32: drive number, a
    // zero byte, signature 0x29, serial, label and type.
    const std::size_t extended = fat32 ? 64 : 36;
    if (fat32) {
        EXPECT_EQ(U32(s, 36), layout.fatSectors);
        EXPECT_EQ(U16(s, 40), 0u); // mirrored FATs
        EXPECT_EQ(U16(s, 42), 0u); // version 0.0
        EXPECT_EQ(U32(s, 44), 2u); // root directory cluster
        EXPECT_EQ(U16(s, 48), 1u); // FSInfo sector
        EXPECT_EQ(U16(s, 50), 6u); // backup boot sector
        EXPECT_EQ(std::string(s.begin() + 52, s.begin() + 64), std::string(12, '\0'));
        EXPECT_TRUE(HoldsPiece(s, 90, kFat32FormatSlot));
    } else {
        EXPECT_TRUE(HoldsPiece(s, 62, kFat1216FormatSlot));
    }
    EXPECT_EQ(s[extended], 0x80);
    EXPECT_EQ(s[extended + 1], 0);
    EXPECT_EQ(s[extended + 2], 0x29);
    EXPECT_EQ(U32(s, extended + 3), 0xA1B2C3D4u);
    EXPECT_EQ(Text(s, extended + 7, 11), "BOOT DISK  ");
    EXPECT_EQ(Text(s, extended + 18, 8), c.type);
    EXPECT_EQ(s[510], 0x55);
    EXPECT_EQ(s[511], 0xAA);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, BootSectorFields, testing::ValuesIn(kBootSectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FsInfoSector, SignaturesAndCounts) {
    // The first argument is read back at 488 and the second at 492. The two signatures sit at 0
    // and 484, with the 480 bytes between them zero.
    const FatSector s = BuildFsInfoSector(1234, 5);
    EXPECT_EQ(U32(s, 0), 0x41615252u);
    EXPECT_EQ(U32(s, 484), 0x61417272u);
    EXPECT_EQ(U32(s, 488), 1234u);
    EXPECT_EQ(U32(s, 492), 5u);
    EXPECT_EQ(s[510], 0x55);
    EXPECT_EQ(s[511], 0xAA);
    EXPECT_EQ(std::count(s.begin() + 4, s.begin() + 484, 0), 480);
}

} // namespace
