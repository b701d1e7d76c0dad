// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fattable.h"

#include "core/fat/fatlayout.h"
#include "core/util/bytes.h"

#include <algorithm>

// The capacity follows from the size: two FAT16 sectors hold 1024 * 8 / 16 = 512 entries.
FatTable::FatTable(FatKind kind, std::uint32_t sectors)
    : m_kind(kind), m_capacity(FatEntryCapacity(kind, sectors)),
      m_bytes(std::size_t{sectors} * kFatSectorBytes, 0) {
    // A table too small for entries 0 and 1 stays all zero.
    if (m_capacity >= 2) {
        // The media byte in entry 0, all other bits set; entry 1 all set.
        Set(0, (EndOfChain() & ~0xFFu) | 0xF8u);
        Set(1, EndOfChain());
    }
    // The two Set calls above marked only sector 0, so the whole range replaces their marks.
    MarkClean();
    m_dirtyEnd = sectors; // a new table is written whole
}

std::uint32_t FatTable::EndOfChain() const {
    switch (m_kind) {
    case FatKind::Fat12:
        return 0xFFF;
    case FatKind::Fat16:
        return 0xFFFF;
    case FatKind::Fat32:
        break;
    }
    return 0x0FFFFFFF;
}

std::uint32_t FatTable::Get(std::uint32_t cluster) const {
    if (cluster >= m_capacity) {
        return 0;
    }
    const std::uint8_t* bytes = m_bytes.data();
    switch (m_kind) {
    case FatKind::Fat12: {
        // Two 12-bit entries share three bytes. Cluster 3 reads bytes 4 and 5 and keeps the upper
        // 12 bits. Cluster 2 reads bytes 3 and 4 and keeps the lower 12.
        const std::size_t at = std::size_t{cluster} * 3 / 2;
        const std::uint16_t pair = GetLe16(bytes + at);
        return (cluster & 1) ? pair >> 4 : pair & 0x0FFFu;
    }
    case FatKind::Fat16:
        return GetLe16(bytes + std::size_t{cluster} * 2);
    case FatKind::Fat32:
        break;
    }
    // The top four bits are masked off, so a value is only ever 28 bits.
    return GetLe32(bytes + std::size_t{cluster} * 4) & 0x0FFFFFFFu;
}

void FatTable::Set(std::uint32_t cluster, std::uint32_t value) {
    if (cluster >= m_capacity) {
        return;
    }
    std::uint8_t* bytes = m_bytes.data();
    switch (m_kind) {
    case FatKind::Fat12: {
        // An odd entry shares its first byte with the entry before it, an even
        // one its last byte with the entry after it.
        const std::size_t at = std::size_t{cluster} * 3 / 2;
        std::uint16_t pair = GetLe16(bytes + at);
        if (cluster & 1) {
            // The low nibble belongs to the entry before and is kept; the new value fills the
            // upper 12 bits.
            pair = static_cast<std::uint16_t>((pair & 0x000Fu) | ((value & 0x0FFFu) << 4));
        } else {
            pair = static_cast<std::uint16_t>((pair & 0xF000u) | (value & 0x0FFFu));
        }
        PutLe16(bytes + at, pair);
        // Both bytes are marked because the pair can span sectors: cluster 341 starts at byte 511,
        // which marks sectors 0 and 1.
        MarkDirty(at, at + 1);
        return;
    }
    case FatKind::Fat16: {
        const std::size_t at = std::size_t{cluster} * 2;
        PutLe16(bytes + at, static_cast<std::uint16_t>(value));
        MarkDirty(at, at + 1);
        return;
    }
    case FatKind::Fat32:
        break;
    }
    const std::size_t at = std::size_t{cluster} * 4;
    // The stored top four bits are kept and only the low 28 bits are replaced.
    PutLe32(bytes + at, (GetLe32(bytes + at) & 0xF0000000u) | (value & 0x0FFFFFFFu));
    MarkDirty(at, at + 3);
}

// Entries past the capacity are not searched even when `limit` is larger, and a miss still returns
// `limit`, not the capacity.
std::uint32_t FatTable::NextFree(std::uint32_t from, std::uint32_t limit) const {
    const std::uint32_t end = std::min(limit, m_capacity);
    for (std::uint32_t cluster = from; cluster < end; ++cluster) {
        if (Get(cluster) == 0) {
            return cluster;
        }
    }
    return limit;
}

void FatTable::MarkClean() {
    m_dirtyFirst = 0;
    m_dirtyEnd = 0;
}

// An empty range means the table is clean, so the first mark replaces it. Widening from the 0s
// would drag every range down to sector 0.
void FatTable::MarkDirty(std::size_t firstByte, std::size_t lastByte) {
    const auto first = static_cast<std::uint32_t>(firstByte / kFatSectorBytes);
    const auto end = static_cast<std::uint32_t>(lastByte / kFatSectorBytes + 1);
    if (m_dirtyEnd == m_dirtyFirst) {
        m_dirtyFirst = first;
        m_dirtyEnd = end;
        return;
    }
    m_dirtyFirst = std::min(m_dirtyFirst, first);
    m_dirtyEnd = std::max(m_dirtyEnd, end);
}
