// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/diskimage.h"

#include "support/tempdir.h"

// The image holds sectors * sectorSize bytes, all zero, and the size is computed in 64 bits.
DiskImage::DiskImage(std::uint64_t sectors, std::uint32_t sectorSize)
    : m_sectorSize(sectorSize), m_bytes(sectors * sectorSize, 0) {}

DiskImage& DiskImage::Signature(std::uint64_t sector) {
    // The offsets 510 and 511 are fixed, so sectors must be at least 512 bytes.
    Sector(sector)[510] = 0x55;
    Sector(sector)[511] = 0xAA;
    return *this;
}

DiskImage& DiskImage::Entry(std::uint64_t tableSector, int index, std::uint8_t boot, std::uint8_t type,
                            std::uint32_t start, std::uint32_t sectors) {
    // Entries start at byte 446 and are 16 bytes apart. The boot flag is at 0, the type at 4, and
    // the start and count are little-endian at 8 and 12. For example, start 2048 writes 0x00 0x08
    // 0x00 0x00.
    std::uint8_t* e = Sector(tableSector) + 446 + 16 * index;
    e[0] = boot;
    e[4] = type;
    for (int i = 0; i < 4; ++i) {
        e[8 + i] = static_cast<std::uint8_t>(start >> (8 * i));
        e[12 + i] = static_cast<std::uint8_t>(sectors >> (8 * i));
    }
    return Signature(tableSector);
}

std::uint8_t DiskImage::PatternByte(std::uint64_t sector, std::size_t i) {
    // The sector >> 8 term keeps sectors 256 apart from matching: byte 0 of sector 0 is 0, while
    // byte 0 of sector 256 is 1.
    return static_cast<std::uint8_t>((sector * 131 + i * 7 + (sector >> 8)) & 0xFF);
}

DiskImage& DiskImage::Pattern(std::uint64_t firstSector, std::uint64_t count) {
    for (std::uint64_t s = firstSector; s < firstSector + count; ++s) {
        for (std::size_t i = 0; i < m_sectorSize; ++i) {
            Sector(s)[i] = PatternByte(s, i);
        }
    }
    return *this;
}

void DiskImage::Save(const std::string& path) const {
    WriteWholeFile(path, m_bytes);
}
