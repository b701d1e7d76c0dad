// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fatbootsector.h"

#include "core/boot/bootcodetemplates.h"
#include "core/util/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kMediaFixedDisk = 0xF8;
constexpr std::uint8_t kHardDiskDrive = 0x80;
constexpr std::uint8_t kExtendedBootSignature = 0x29;
// The FSInfo signatures that BuildFsInfoSector writes at offsets 0 and 484.
constexpr std::uint32_t kFsInfoLeadSignature = 0x41615252;
constexpr std::uint32_t kFsInfoStructSignature = 0x61417272;

// Copies exactly `length` bytes with no terminator. Callers pass texts already padded to the field
// width.
void PutText(FatSector& sector, std::size_t at, const char* text, std::size_t length) {
    std::memcpy(sector.data() + at, text, length);
}

void PutPiece(FatSector& sector, std::size_t at, BootCodeSlot slot) {
    const auto piece = BootCodePiece(slot);
    // BuildBootSector writes the 55h AAh signature after placing the piece, so the signature holds
    // the last two bytes.
    std::copy(piece.begin(), piece.end(), sector.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutSignature(FatSector& sector) {
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

// The fields FAT12/16 and FAT32 share (offsets 0-35 less the FAT size).
void PutCommonParameters(FatSector& s, const FatLayout& layout, const BootSectorFacts& facts) {
    s[0] = 0xEB;
    // A short jump lands at 2 plus its displacement. 2 + 58h = 90 and 2 + 3Ch = 62 are the offsets
    // where BuildBootSector places the boot code.
    s[1] = layout.kind == FatKind::Fat32 ? 0x58 : 0x3C;
    s[2] = 0x90;
    PutText(s, 3, "DRAVELON", 8);
    PutLe16(&s[11], kFatSectorBytes);
    s[13] = static_cast<std::uint8_t>(layout.sectorsPerCluster);
    PutLe16(&s[14], static_cast<std::uint16_t>(layout.reservedSectors));
    // Two FATs, matching the first and second FAT copies that FormatPartition writes.
    s[16] = 2;
    PutLe16(&s[17], static_cast<std::uint16_t>(layout.rootEntries));
    s[21] = kMediaFixedDisk;
    PutLe16(&s[24], static_cast<std::uint16_t>(facts.sectorsPerTrack));
    PutLe16(&s[26], static_cast<std::uint16_t>(facts.heads));
    PutLe32(&s[28], facts.hiddenSectors);
}

// Drive number, signature, serial, label and type, from `at` (36 or 64).
void PutExtendedFields(FatSector& s, std::size_t at, const char* type, std::uint32_t serial) {
    // Offset at + 1 stays zero.
    s[at] = kHardDiskDrive;
    s[at + 2] = kExtendedBootSignature;
    PutLe32(&s[at + 3], serial);
    PutText(s, at + 7, kBootDiskLabel, 11);
    PutText(s, at + 18, type, 8);
}

} // namespace

FatSector BuildBootSector(const FatLayout& layout, const BootSectorFacts& facts) {
    FatSector s{};
    PutCommonParameters(s, layout, facts);
    if (layout.kind == FatKind::Fat32) {
        // FAT32 always uses the 32-bit total and FAT size fields. The 16-bit fields at 19 and 22
        // stay zero.
        PutLe32(&s[32], layout.totalSectors);
        PutLe32(&s[36], layout.fatSectors);
        PutLe32(&s[44], layout.DirectoryCluster());
        PutLe16(&s[48], kFsInfoSector);
        PutLe16(&s[50], kBackupBootSector);
        PutExtendedFields(s, 64, "FAT32   ", facts.serial);
        PutPiece(s, 90, kFat32FormatSlot);
    } else {
        // A count of 70000 sectors exceeds 0xFFFF, so it goes to offset 32 and offset 19 stays
        // zero.
        if (layout.totalSectors <= 0xFFFF) {
            PutLe16(&s[19], static_cast<std::uint16_t>(layout.totalSectors));
        } else {
            PutLe32(&s[32], layout.totalSectors);
        }
        PutLe16(&s[22], static_cast<std::uint16_t>(layout.fatSectors));
        PutExtendedFields(s, 36, layout.kind == FatKind::Fat12 ? "FAT12   " : "FAT16   ", facts.serial);
        PutPiece(s, 62, kFat1216FormatSlot);
    }
    PutSignature(s);
    return s;
}

FatSector BuildFsInfoSector(std::uint32_t freeClusters, std::uint32_t nextFree) {
    // Everything besides the signatures, the two counts and the end signature stays zero.
    FatSector s{};
    PutLe32(&s[0], kFsInfoLeadSignature);
    PutLe32(&s[484], kFsInfoStructSignature);
    PutLe32(&s[488], freeClusters);
    PutLe32(&s[492], nextFree);
    PutSignature(s);
    return s;
}

FatSector BuildFormatSecondBootSector() {
    // This sector gets the code piece only, with no 55h AAh signature.
    FatSector s{};
    PutPiece(s, 0, kFat32FormatSecondSlot);
    return s;
}
