// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boot/bootcodeplacement.h"

#include "core/boot/bootcodetemplates.h"
#include "core/util/bytes.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Sector = std::array<std::uint8_t, kBootSectorSize>;

// A sector whose every byte differs from its neighbours, so a copy to the
// wrong place or of the wrong length shows.
Sector Patterned(std::uint8_t seed) {
    // Each byte is seed + 7·i modulo 256, so neighbouring bytes always differ by 7. With seed 3,
    // byte 0 is 3, byte 1 is 10 and byte 37 wraps round to 6.
    Sector s{};
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return s;
}

// Copies the half-open range [from, to) into a vector, so EXPECT_EQ compares contents and prints
// both sides when they differ.
std::vector<std::uint8_t> Bytes(const Sector& s, std::size_t from, std::size_t to) {
    return {s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to)};
}

// Copies the template piece out of its span so it compares with Bytes() by value.
std::vector<std::uint8_t> Piece(BootCodeSlot slot) {
    const auto p = BootCodePiece(slot);
    return {p.begin(), p.end()};
}

TEST(PlaceMbrCode, ReplacesCodeAndKeepsTheTable) {
    const Sector before = Patterned(3);
    Sector sector = before;
    PlaceMbrCode(sector);
    // Bytes 0–445 must equal the whole MBR piece, which also pins the piece to exactly 446 bytes.
    // Bytes 446–511, the partition table and signature, must come through untouched.
    EXPECT_EQ(Bytes(sector, 0, 446), Piece(kMbrCodeSlot));
    EXPECT_EQ(Bytes(sector, 446, 512), Bytes(before, 446, 512));
}

TEST(IsUsableBootSector, WantsFiveHundredTwelveByteSectorsAndTheSignature) {
    // Offset 11 holds the little-endian bytes-per-sector field. Each variant below copies the
    // accepted sector and changes one thing, so each false result pins down a single rule.
    Sector s{};
    PutLe16(s.data() + 11, 512);
    s[510] = 0x55;
    s[511] = 0xAA;
    EXPECT_TRUE(IsUsableBootSector(s));

    Sector bigSectors = s;
    PutLe16(bigSectors.data() + 11, 1024);
    EXPECT_FALSE(IsUsableBootSector(bigSectors));

    Sector noSignature = s;
    noSignature[511] = 0x00;
    EXPECT_FALSE(IsUsableBootSector(noSignature));

    Sector swapped = s; // AA 55 is not the signature
    swapped[510] = 0xAA;
    swapped[511] = 0x55;
    EXPECT_FALSE(IsUsableBootSector(swapped));
}

struct Fat1216Case {
    const char* name;
    BootSystemFlags flags;
    bool replaced;
    BootCodeSlot slot;
};

class PlaceFat1216BootCodeTest : public testing::TestWithParam<Fat1216Case> {};

TEST_P(PlaceFat1216BootCodeTest, ChoosesTheTemplateAndSetsTheDrive) {
    const auto& c = GetParam();
    const Sector before = Patterned(11);
    Sector sector = before;
    PlaceFat1216BootCode(sector, c.flags);

    // The BPB stays, except the drive number.
    Sector expectedHead = before;
    // Offset 36 is the only head byte allowed to change, and it must become 0x80.
    expectedHead[36] = 0x80;
    EXPECT_EQ(Bytes(sector, 0, 62), Bytes(expectedHead, 0, 62));
    // In the no-system case bytes 62–509 keep the pattern, and that case's slot is never read.
    if (c.replaced) {
        EXPECT_EQ(Bytes(sector, 62, 510), Piece(c.slot));
    } else {
        EXPECT_EQ(Bytes(sector, 62, 510), Bytes(before, 62, 510));
    }
    EXPECT_EQ(Bytes(sector, 510, 512), Bytes(before, 510, 512));
}

// The cases fix the precedence NT over MS-DOS over IBM, with the flags given in that order. With
// no flag set, the old code stays.
INSTANTIATE_TEST_SUITE_P(
    Flags, PlaceFat1216BootCodeTest,
    testing::Values(Fat1216Case{"Nt", {true, false, false}, true, kFat1216NtldrSlot},
                    Fat1216Case{"NtBeatsMsDosAndIbm", {true, true, true}, true, kFat1216NtldrSlot},
                    Fat1216Case{"MsDos", {false, true, false}, true, kFat1216MsDosSlot},
                    Fat1216Case{"MsDosBeatsIbm", {false, true, true}, true, kFat1216MsDosSlot},
                    Fat1216Case{"Ibm", {false, false, true}, true, kFat1216IbmSlot},
                    Fat1216Case{"NoneKeepsTheCode", {false, false, false}, false, kFat1216NtldrSlot}),
    [](const auto& info) { return std::string(info.param.name); });

struct Fat32Case {
    const char* name;
    BootSystemFlags flags;
    BootCodeSlot code;
    BootCodeSlot second;
};

class PlaceFat32BootCodeTest : public testing::TestWithParam<Fat32Case> {};

TEST_P(PlaceFat32BootCodeTest, ChoosesTheTemplatesAndSetsTheDrive) {
    const auto& c = GetParam();
    const Sector before = Patterned(29);
    Sector sector = before;
    // The second sector starts out patterned too, so a write of only part of its 512 bytes would
    // show.
    Sector second = Patterned(41);
    PlaceFat32BootCode(sector, second, c.flags);

    Sector expectedHead = before;
    // On FAT32 the drive number sits at offset 64, and the kept head runs to byte 89.
    expectedHead[64] = 0x80;
    EXPECT_EQ(Bytes(sector, 0, 90), Bytes(expectedHead, 0, 90));
    EXPECT_EQ(Bytes(sector, 90, 510), Piece(c.code));
    EXPECT_EQ(Bytes(sector, 510, 512), Bytes(before, 510, 512));
    EXPECT_EQ(Bytes(second, 0, 512), Piece(c.second));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PlaceFat32BootCodeTest,
    testing::Values(Fat32Case{"Nt", {true, false, false}, kFat32NtldrSlot, kFat32NtldrSecondSlot},
                    Fat32Case{"NtBeatsMsDos", {true, true, false}, kFat32NtldrSlot, kFat32NtldrSecondSlot},
                    Fat32Case{"MsDos", {false, true, false}, kFat32MsDosSlot, kFat32MsDosSecondSlot},
                    // No FAT32 loader for PC DOS, and none for "no system": MS-DOS's goes in.
                    Fat32Case{"IbmGetsMsDos", {false, false, true}, kFat32MsDosSlot, kFat32MsDosSecondSlot},
                    Fat32Case{
                        "NoneGetsMsDos", {false, false, false}, kFat32MsDosSlot, kFat32MsDosSecondSlot}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fat32BootCodeLocations, FollowFsInfoAndBackupFields) {
    struct Case {
        std::uint16_t fsInfo;
        std::uint16_t backup;
        Fat32BootCodeSectors expected;
    };
    // Offsets 48 and 50 carry the FSInfo and backup boot sector numbers. The second code sector is
    // 2 when FSInfo is sector 1 and 1 otherwise. Its backup lies that far past the backup boot
    // sector: 12 + 2 = 14 and 6 + 1 = 7.
    const Case cases[] = {
        {1, 6, {2, 6, 8}}, // the usual layout: FSInfo in sector 1, backups from 6
        {2, 6, {1, 6, 7}}, // FSInfo elsewhere: the second sector follows the boot sector
        {1, 12, {2, 12, 14}},
        {0, 6, {1, 6, 7}},
    };
    for (const auto& c : cases) {
        Sector s{};
        PutLe16(s.data() + 48, c.fsInfo);
        PutLe16(s.data() + 50, c.backup);
        const auto where = Fat32BootCodeLocations(s);
        EXPECT_EQ(where.second, c.expected.second) << "FSInfo " << c.fsInfo;
        EXPECT_EQ(where.backupBoot, c.expected.backupBoot) << "FSInfo " << c.fsInfo;
        EXPECT_EQ(where.backupSecond, c.expected.backupSecond) << "FSInfo " << c.fsInfo;
    }
}

} // namespace
