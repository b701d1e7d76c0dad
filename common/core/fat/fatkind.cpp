// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fatkind.h"

std::optional<FatKind> FatKindOfPartitionType(std::uint8_t type) {
    switch (type) {
    case 0x01:
        return FatKind::Fat12;
    case 0x04:
    case 0x06:
    case 0x0E:
    case 0x1E:
        return FatKind::Fat16;
    case 0x0B:
    case 0x0C:
    case 0x1B:
    case 0x1C:
        return FatKind::Fat32;
    default:
        return std::nullopt;
    }
}

// Fat32 breaks out of the switch, so the return after it serves Fat32 and any value outside the
// three enumerators.
std::uint8_t PartitionTypeOfFatKind(FatKind kind) {
    switch (kind) {
    case FatKind::Fat12:
        return 0x01;
    case FatKind::Fat16:
        return 0x0E;
    case FatKind::Fat32:
        break;
    }
    return 0x0C;
}

// Fat32 leaves the switch the same way, so every path ends in a return.
const char* FatKindName(FatKind kind) {
    switch (kind) {
    case FatKind::Fat12:
        return "FAT12";
    case FatKind::Fat16:
        return "FAT16";
    case FatKind::Fat32:
        break;
    }
    return "FAT32";
}
