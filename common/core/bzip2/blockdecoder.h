// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bzip2 {

// What decoding one block found.
enum class BlockStatus {
    Ok,
    Corrupt,      // not a valid block, or its CRC does not match
    Truncated,    // the block runs past the end of the data
    Unsupported,  // a randomised block of very old bzip2 versions
    OverfullCode, // a Huffman table with more codes than its lengths leave room for
};

struct DecodedBlock {
    std::vector<std::uint8_t> rle1; // the block's first-stage coded bytes
    std::uint32_t storedCrc = 0;    // the CRC the block carries (matches its content when Ok)
    std::uint64_t expandedSize = 0; // bytes once the first stage is undone
    std::uint64_t endBit = 0;       // bit position just after the block
};

// Decodes one block from its magic on: Huffman tables and selectors, the
// RUNA/RUNB zero runs and move-to-front, then the inverse transform, and checks
// the block CRC. Every field is checked against the format's limits, so damaged
// or hostile input can only fail. One decoder per thread; it keeps its buffers.
class BlockDecoder {
public:
    // Decodes the block whose magic starts `startBit` bits into data[0..size);
    // `maxBlockBytes` is the stream level's limit (level * 100000).
    BlockStatus Decode(const std::uint8_t* data, std::size_t size, std::uint64_t startBit,
                       std::uint32_t maxBlockBytes, DecodedBlock& out);

private:
    std::vector<std::uint32_t> m_tt;
    std::vector<std::uint32_t> m_lf;
};

} // namespace bzip2
