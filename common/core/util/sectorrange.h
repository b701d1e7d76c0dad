// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// A run of whole sectors of one drive: its first sector, how many sectors, and
// the sector size in bytes. It converts between the sector numbers drives are
// addressed with and the byte offsets of files and devices, so that callers do
// not multiply and divide by hand.
//
// Sector numbers count from 0. The byte conversions assume the range lies
// within 2^64 bytes, as every range of a real drive does; code that builds a
// range from outside data (a partition table) checks FitsInBytes first. Two
// ranges that are compared, intersected or tested for containment must have the
// same sector size.
class SectorRange {
public:
    constexpr SectorRange() = default;
    constexpr SectorRange(std::uint64_t start, std::uint64_t count, std::uint32_t sectorSize)
        : m_start(start), m_count(count), m_sectorSize(sectorSize) {}

    // The sector that holds byte `offset`, and as many sectors as fit whole in
    // `length` bytes: both rounded down, as a transfer addresses a block.
    static constexpr SectorRange FromBytes(std::uint64_t offset, std::uint64_t length,
                                           std::uint32_t sectorSize) {
        return {offset / sectorSize, length / sectorSize, sectorSize};
    }

    constexpr std::uint64_t Start() const { return m_start; }
    constexpr std::uint64_t Count() const { return m_count; }
    constexpr std::uint32_t SectorSize() const { return m_sectorSize; }
    // The sector after the last one.
    constexpr std::uint64_t End() const { return m_start + m_count; }
    constexpr bool Empty() const { return m_count == 0; }

    constexpr std::uint64_t ByteOffset() const { return m_start * m_sectorSize; }
    constexpr std::uint64_t ByteLength() const { return m_count * m_sectorSize; }
    // The byte after the last one.
    constexpr std::uint64_t ByteEnd() const { return End() * m_sectorSize; }
    // True when the range's end, counted in bytes, stays below 2^64, so that
    // every byte conversion above is exact.
    constexpr bool FitsInBytes() const {
        return m_sectorSize != 0 && m_start <= std::numeric_limits<std::uint64_t>::max() - m_count &&
               End() <= std::numeric_limits<std::uint64_t>::max() / m_sectorSize;
    }

    // The `index`-th sector of the range as a range of its own.
    constexpr SectorRange Sector(std::uint64_t index) const { return {m_start + index, 1, m_sectorSize}; }

    constexpr bool Contains(std::uint64_t sector) const { return sector >= m_start && sector < End(); }
    // True when every sector of `other` lies in this range; an empty range lies
    // in any range that reaches its start.
    constexpr bool Contains(const SectorRange& other) const {
        return other.m_start >= m_start && other.End() <= End();
    }
    // The sectors both ranges hold; empty (at the later start) when they do not
    // overlap.
    constexpr SectorRange Intersect(const SectorRange& other) const {
        const std::uint64_t start = std::max(m_start, other.m_start);
        const std::uint64_t end = std::min(End(), other.End());
        return {start, end > start ? end - start : 0, m_sectorSize};
    }

    // Takes the first block off the range and returns it: as many whole sectors
    // as fit in `blockBytes`, at least one, at most what the range holds. The
    // range keeps the rest. Walking a drive block by block is taking blocks
    // until the range is empty.
    constexpr SectorRange SplitBlock(std::uint64_t blockBytes) {
        const std::uint64_t perBlock = std::max<std::uint64_t>(blockBytes / m_sectorSize, 1);
        const SectorRange block(m_start, std::min(perBlock, m_count), m_sectorSize);
        m_start += block.m_count;
        m_count -= block.m_count;
        return block;
    }

    constexpr bool operator==(const SectorRange&) const = default;

private:
    std::uint64_t m_start = 0;
    std::uint64_t m_count = 0;
    std::uint32_t m_sectorSize = 512;
};
