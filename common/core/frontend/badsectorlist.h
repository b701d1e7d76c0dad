// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/valueformatter.h"

#include <cstdint>
#include <string>
#include <vector>

// The sectors a read could not read and kept as marker sectors, for the front
// end to show: the window as a list dialog, the terminal as text. Sector
// numbers count from 1, as users see them.
class BadSectorList {
public:
    BadSectorList() = default;
    // `sectors` in any order; `formatter` gives the size of the whole read (a
    // floppy disk's size in whole kilobytes).
    BadSectorList(std::vector<std::uint64_t> sectors, std::uint32_t bytesPerSector,
                  std::uint64_t sectorsProcessed, CValueFormatter formatter = {});

    bool Empty() const { return m_sectors.empty(); }
    // Ascending.
    const std::vector<std::uint64_t>& Sectors() const { return m_sectors; }
    std::uint32_t BytesPerSector() const { return m_bytesPerSector; }
    std::uint64_t SectorsProcessed() const { return m_sectorsProcessed; }
    std::uint64_t BadBytes() const { return m_sectors.size() * m_bytesPerSector; }
    std::uint64_t ProcessedBytes() const { return m_sectorsProcessed * m_bytesPerSector; }
    // The share of bad sectors among those read, 0 to 100.
    double Percent() const;
    // The byte offset of sector `number` (counted from 1) on the drive.
    std::uint64_t Offset(std::uint64_t number) const { return (number - 1) * m_bytesPerSector; }

    // How many of how many, with their sizes and the percent.
    std::string Summary() const;
    // The text of a sector's offset: its size and its byte count.
    std::string OffsetText(std::uint64_t number) const;

    // The list as text: the title, the summary (how many of how many, with
    // sizes and percent), the column titles and one row per sector (number and
    // byte offset).
    std::string Text() const;

    bool operator==(const BadSectorList&) const = default;

private:
    std::vector<std::uint64_t> m_sectors;
    std::uint32_t m_bytesPerSector = 512;
    std::uint64_t m_sectorsProcessed = 0;
    CValueFormatter m_formatter;
};
