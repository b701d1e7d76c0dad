// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bzip2 {

// A place where a block magic or the end-of-stream magic occurs. The same bit
// pattern can also occur by chance inside compressed data, so a hit is only a
// candidate until the block before it has been decoded up to it.
struct MagicHit {
    std::uint64_t bit; // absolute bit position of the first magic bit
    bool end;          // the end-of-stream magic rather than a block magic
};

// Finds both 48-bit magics at every bit offset. A 32-bit filter on four of the
// bytes that every bit alignment of the magics fixes rejects almost all positions
// with one table probe; the rest are checked in full.
class MagicScanner {
public:
    MagicScanner();

    // Appends the hits that start in bytes [from, to) of data[0..size) to `hits`,
    // in order; `baseBit` is the absolute bit position of data[0]. A hit needs the
    // 7 bytes from its first byte on: those not in `data` are taken as missing,
    // so the caller scans up to size - 7 until the input is complete.
    void Scan(const std::uint8_t* data, std::size_t size, std::size_t from, std::size_t to,
              std::uint64_t baseBit, std::vector<MagicHit>& hits) const;

private:
    std::uint32_t Hash(std::uint32_t key) const { return (key * 0x9E3779B1u) >> 16; }

    std::vector<std::uint64_t> m_filter; // 65536 bits
};

} // namespace bzip2
