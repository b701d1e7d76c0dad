// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fat/fatkind.h"

#include <cstdint>
#include <span>
#include <vector>

// One copy of a FAT in memory: 12-bit entries packed two to three bytes,
// 16-bit or 32-bit entries (of which FAT32 uses the low 28 bits). It remembers
// which of its sectors changed since they were last written.
class FatTable {
public:
    // A table of `sectors` 512-byte sectors whose entries 0 and 1 hold the
    // media byte 0xF8 and all bits set, and whose other entries are free.
    FatTable(FatKind kind, std::uint32_t sectors);

    FatKind Kind() const { return m_kind; }
    // Entries the table has room for.
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint32_t Get(std::uint32_t cluster) const;
    // Stores `value` (the upper four bits of a FAT32 entry are kept as they are).
    // Entries past the capacity read as free and are not stored.
    void Set(std::uint32_t cluster, std::uint32_t value);
    // The value that ends a chain: 0xFFF, 0xFFFF or 0x0FFFFFFF.
    std::uint32_t EndOfChain() const;
    // The first cluster from `from` on, below `limit`, whose entry is free;
    // `limit` when there is none.
    std::uint32_t NextFree(std::uint32_t from, std::uint32_t limit) const;

    std::span<const std::uint8_t> Bytes() const { return m_bytes; }
    // The sectors changed since the last MarkClean, as [first, end); empty when
    // none changed.
    std::uint32_t FirstDirtySector() const { return m_dirtyFirst; }
    std::uint32_t DirtyEndSector() const { return m_dirtyEnd; }
    void MarkClean();

private:
    void MarkDirty(std::size_t firstByte, std::size_t lastByte);

    FatKind m_kind;
    std::uint32_t m_capacity;
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_dirtyFirst = 0;
    std::uint32_t m_dirtyEnd = 0;
};
