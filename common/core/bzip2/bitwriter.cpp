// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/bitwriter.h"

namespace bzip2 {

void BitWriter::PutBits(const std::uint8_t* data, std::uint64_t bits) {
    std::uint64_t whole = bits / 8;
    // No pending bits are in the accumulator, so whole bytes are copied directly without breaking
    // the bit order.
    if (m_count == 0) {
        m_bytes.insert(m_bytes.end(), data, data + whole);
    } else {
        m_bytes.reserve(m_bytes.size() + whole + 1);
        // When the output is not byte-aligned, each byte is shifted in through Put.
        for (std::uint64_t i = 0; i < whole; ++i) {
            Put(8, data[i]);
        }
    }
    int rest = static_cast<int>(bits % 8);
    if (rest > 0) {
        // The remaining bits are the high bits of the next byte; for rest 3, data[whole] >> 5.
        Put(rest, data[whole] >> (8 - rest));
    }
}

const std::vector<std::uint8_t>& BitWriter::Finish() {
    Drain();
    if (m_count > 0) {
        // The pending bits move to the top of the byte, and the low bits are filled with zeros.
        m_bytes.push_back(static_cast<std::uint8_t>(m_acc << (8 - m_count)));
        m_count = 0;
    }
    m_acc = 0;
    return m_bytes;
}

void BitWriter::TakeWholeBytes(std::vector<std::uint8_t>& out) {
    Drain();
    // Only drained whole bytes leave; bits under 8 stay in m_acc for later Puts.
    out.swap(m_bytes);
    m_bytes.clear();
}

} // namespace bzip2
