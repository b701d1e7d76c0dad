// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boot/bootcodetemplates.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The block is generated from the assembled sources; these checks catch a
// piece packed into the wrong slot or cut at the wrong place.

namespace {

// Searches for the text's characters without a terminating zero, so space-padded names match byte
// for byte.
bool Contains(std::span<const std::uint8_t> piece, const std::string& text) {
    return std::search(piece.begin(), piece.end(), text.begin(), text.end()) != piece.end();
}

struct SlotCase {
    const char* name;
    BootCodeSlot slot;
    std::vector<std::string> texts; // strings the piece must hold
};

class BootCodeSlots : public testing::TestWithParam<SlotCase> {};

TEST_P(BootCodeSlots, HoldTheirOwnCode) {
    const auto piece = BootCodePiece(GetParam().slot);
    // ASSERT ends the case on a wrong length, before the text search runs over a piece cut at the
    // wrong place.
    ASSERT_EQ(piece.size(), GetParam().slot.length);
    for (const auto& text : GetParam().texts) {
        EXPECT_TRUE(Contains(piece, text)) << GetParam().name << " lacks \"" << text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllPieces, BootCodeSlots,
    testing::Values(SlotCase{"Mbr", kMbrCodeSlot, {"No active partition", "Partition table damaged"}},
                    SlotCase{"Fat1216Format", kFat1216FormatSlot, {"This disk has no operating system."}},
                    SlotCase{"Fat32Format", kFat32FormatSlot, {"This disk has no operating system."}},
                    SlotCase{"Fat1216Ntldr", kFat1216NtldrSlot, {"NTLDR      ", "NTLDR missing"}},
                    SlotCase{"Fat1216Ibm", kFat1216IbmSlot, {"IBMBIO  COMIBMDOS  COM"}},
                    SlotCase{"Fat1216MsDos", kFat1216MsDosSlot, {"IO      SYS", "IO.SYS missing"}},
                    SlotCase{"Fat32Ntldr", kFat32NtldrSlot, {"Disk error"}},
                    SlotCase{"Fat32NtldrSecond", kFat32NtldrSecondSlot, {"NTLDR      "}},
                    SlotCase{"Fat32MsDos", kFat32MsDosSlot, {"Disk error"}},
                    SlotCase{"Fat32MsDosSecond", kFat32MsDosSecondSlot, {"IO      SYS"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootCodeTemplates, SlotsTileTheBlock) {
    // This list must stay in block order. Each slot has to start where the previous one ended, and
    // the last must end at kBootCodeTemplateSize, so a gap, an overlap or a left-out slot fails. A
    // new slot goes into this list at its place in the block.
    const BootCodeSlot slots[] = {kMbrCodeSlot,           kFat1216FormatSlot,   kFat32FormatSlot,
                                  kFat32FormatSecondSlot, kFat1216NtldrSlot,    kFat1216IbmSlot,
                                  kFat1216MsDosSlot,      kFat32NtldrSlot,      kFat32NtldrSecondSlot,
                                  kFat32MsDosSlot,        kFat32MsDosSecondSlot};
    std::size_t next = 0;
    for (const auto& slot : slots) {
        EXPECT_EQ(slot.offset, next);
        next = slot.offset + slot.length;
    }
    EXPECT_EQ(next, kBootCodeTemplateSize);
}

TEST(BootCodeTemplates, MbrKeepsTheDiskSignatureOfThePartitioning) {
    // Bytes 440-445 of sector 0: disk signature 1, then two zero bytes.
    const auto mbr = BootCodePiece(kMbrCodeSlot);
    // Starting at 440 leaves exactly six bytes only because the MBR piece is 446 bytes long, the
    // length PlaceMbrCode copies over sector 0.
    const std::vector<std::uint8_t> tail(mbr.begin() + 440, mbr.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(BootCodeTemplates, SecondSectorsCarryTheSignature) {
    // Indexing 510 and 511 requires each second-sector piece to be a full 512-byte sector, since
    // PlaceFat32BootCode copies it over a whole sector.
    for (const auto slot : {kFat32FormatSecondSlot, kFat32NtldrSecondSlot, kFat32MsDosSecondSlot}) {
        const auto piece = BootCodePiece(slot);
        EXPECT_EQ(piece[510], 0x55);
        EXPECT_EQ(piece[511], 0xAA);
    }
}

TEST(BootCodeTemplates, BootSectorCodeStartsWhereTheJumpLands) {
    // The formatter writes EB 3C 90 (FAT12/16) and EB 58 90 (FAT32): the code
    // must begin with an instruction, not with data. All our loaders start
    // with CLI.
    for (const auto slot : {kFat1216FormatSlot, kFat1216NtldrSlot, kFat1216IbmSlot, kFat1216MsDosSlot,
                            kFat32FormatSlot, kFat32NtldrSlot, kFat32MsDosSlot}) {
        // EB 3C jumps to 2 + 0x3C = 62 and EB 58 to 2 + 0x58 = 90, the offsets where the FAT12/16
        // and FAT32 pieces are placed. So byte 0 of each piece is the first instruction run.
        EXPECT_EQ(BootCodePiece(slot)[0], 0xFA) << "slot at " << slot.offset;
    }
}

} // namespace
