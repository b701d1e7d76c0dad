// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bzip2/format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The first stage of bzip2: a run of 4 to 255 equal bytes becomes the byte four
// times and a count byte (0 to 251) of further copies. Runs never span blocks.
namespace bzip2 {

// Fills one block's worth of coded bytes, never more than `capacity` (the level-9
// limit by default), so the block always fits a decoder's buffer.
class Rle1Encoder {
public:
    explicit Rle1Encoder(std::uint32_t capacity = kMaxRle1Bytes);

    // Takes bytes from the front of `data` until the block is full; returns how
    // many it took. Fewer than `length` means the block is full.
    std::size_t Add(const std::uint8_t* data, std::size_t length);
    bool Full() const { return m_full; }
    bool Empty() const { return m_size == 0 && m_runLength == 0; }
    // Closes the last run and hands over the coded block (the encoder starts a
    // new, empty block); `out` receives the bytes.
    void Finish(std::vector<std::uint8_t>& out);

private:
    std::vector<std::uint8_t> m_out;
    std::uint32_t m_capacity;
    std::uint32_t m_size = 0;
    std::uint32_t m_runLength = 0;
    std::uint8_t m_runByte = 0;
    bool m_full = false;
};

// Expands coded bytes in pieces. A count byte may be missing at the very end
// (tolerated, as other decoders do); nothing else can be malformed.
class Rle1Decoder {
public:
    void Reset(const std::uint8_t* data, std::size_t length);
    // Writes up to `capacity` bytes; returns how many.
    std::size_t Produce(std::uint8_t* out, std::size_t capacity);
    bool Done() const { return m_pos == m_length && m_pendingCount == 0; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_length = 0;
    std::size_t m_pos = 0;
    std::size_t m_segmentStart = 0;   // just after the last count byte
    std::uint32_t m_pendingCount = 0; // copies of m_last still to write
    std::uint8_t m_last = 0;
};

// The finished block CRC of the expanded form of coded bytes, and its size.
std::uint32_t Rle1BlockCrc(const std::uint8_t* data, std::size_t length, std::uint64_t* expandedSize);

} // namespace bzip2
