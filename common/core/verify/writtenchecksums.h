// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/crc32.h"
#include "core/frontend/differingsectors.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What was written to a drive, kept small enough to compare the drive with it
// afterwards: a CRC-32 of every unit of the bytes written from the drive's
// start (the engine every program of the system links: the stub as well). A unit is the sector size where the
// write is small (so that a difference is placed to the sector) and a larger power of two where it is large,
// so that at most kMaxUnits checksums (8 MiB) are kept however large the drive.
//
// Sectors that hold the bad-sector marker (sectors the image could not keep)
// are left out on both sides: what a drive holds there says nothing about the
// write.
//
// Record takes the written bytes in order, Compare the bytes read back in the
// same order; FinishComparing closes the last unit and counts whatever was
// written but never read back as differing. One thread at a time.
class WrittenChecksums {
public:
    static constexpr std::size_t kMaxUnits = std::size_t{1} << 21;
    static constexpr std::uint32_t kMarkerUnit = 512; // markers are looked for in 512-byte units

    // For up to `capacity` bytes written in sectors of `sectorSize` bytes.
    WrittenChecksums(std::uint64_t capacity, std::uint32_t sectorSize);

    std::uint64_t UnitSize() const { return m_unitSize; }
    std::uint64_t BytesRecorded() const { return m_recorded; }
    std::uint64_t BytesCompared() const { return m_compared; }

    // The next bytes written; false when they would pass the capacity (nothing
    // is then recorded).
    bool Record(const std::uint8_t* data, std::size_t length);
    void Compare(const std::uint8_t* data, std::size_t length);
    void FinishComparing();

    // The runs of sectors that differ, once comparing is finished.
    DifferingSectors Differing() const;

private:
    // Feeds `length` bytes at byte `position` into the running checksum
    // `crc`, leaving out marker sectors (noting them when `note`), and calls
    // `unitDone(unit, crc)` whenever a unit is complete.
    template <typename UnitDone>
    void Feed(const std::uint8_t* data, std::size_t length, std::uint64_t position, Crc32& crc, bool note,
              UnitDone unitDone);
    bool IsNotedMarker(std::uint64_t markerUnit);
    void MarkDiffering(std::uint64_t firstUnit, std::uint64_t endUnit);

    std::uint64_t m_capacity;
    std::uint32_t m_sectorSize;
    std::uint64_t m_unitSize;
    std::vector<std::uint32_t> m_units;
    std::vector<std::uint64_t> m_markers; // 512-byte units holding the marker, ascending
    std::size_t m_markerCursor = 0;       // Compare: the first marker not yet passed
    std::uint64_t m_recorded = 0;
    Crc32 m_recordCrc;
    std::uint64_t m_compared = 0;
    Crc32 m_compareCrc;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_differing; // unit ranges [first, end)
    bool m_finished = false;
};
