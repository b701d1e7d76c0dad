// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bzip2/bitwriter.h"
#include "core/bzip2/bwt.h"

#include <cstdint>
#include <vector>

namespace bzip2 {

// Compresses one block: the run-length coded bytes of the first stage go through
// the transform, move-to-front with the zero-run code (RUNA/RUNB) and Huffman
// coding with 2 to 6 tables. The output is the complete block, from its magic to
// its last bit, starting at bit 0 of the writer. One encoder per thread; it keeps
// its buffers between blocks.
class BlockEncoder {
public:
    // `block` holds 1 to kMaxRle1Bytes coded bytes, `blockCrc` the finished CRC
    // of their expanded form. Returns 0, or -1 when the suffix sorter fails.
    int Encode(const std::uint8_t* block, std::uint32_t length, std::uint32_t blockCrc, BitWriter& out);

private:
    void MoveToFront(std::uint32_t length);
    void ChooseTables();
    void WriteBlock(std::uint32_t blockCrc, std::int32_t origin, BitWriter& out);

    BwtBuilder m_bwt;
    std::vector<std::uint8_t> m_last;     // the transform's last column
    std::vector<std::uint16_t> m_symbols; // move-to-front and zero-run symbols, then EOB
    bool m_inUse[256] = {};
    std::uint8_t m_seqOf[256] = {};
    int m_inUseCount = 0;
    int m_alphabet = 0;
    std::uint32_t m_freq[258] = {};
    int m_groups = 0;
    std::vector<std::uint8_t> m_selectors;
    std::uint8_t m_lengths[6][258] = {};
};

} // namespace bzip2
