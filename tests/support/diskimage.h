// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds the bytes of a disk in memory for tests, written by hand rather than by
// the code under test.
class DiskImage {
public:
    explicit DiskImage(std::uint64_t sectors, std::uint32_t sectorSize = 512);

    // One 16-byte partition table entry at `index` (0-3) of the table in sector
    // `tableSector`; the sector gets the 0x55AA signature.
    DiskImage& Entry(std::uint64_t tableSector, int index, std::uint8_t boot, std::uint8_t type,
                     std::uint32_t start, std::uint32_t sectors);
    DiskImage& Signature(std::uint64_t sector);
    // Fills a sector with a recognisable pattern derived from its number.
    DiskImage& Pattern(std::uint64_t firstSector, std::uint64_t count);

    std::uint8_t* Sector(std::uint64_t sector) { return m_bytes.data() + sector * m_sectorSize; }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    void Save(const std::string& path) const;

    // The byte a pattern puts at offset `i` of sector `sector`.
    static std::uint8_t PatternByte(std::uint64_t sector, std::size_t i);

private:
    std::uint32_t m_sectorSize;
    std::vector<std::uint8_t> m_bytes;
};
