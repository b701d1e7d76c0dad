// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bzip2 {

// Appends bit fields most significant bit first, as bzip2 packs them, to a
// growing byte vector. Finish pads the last byte with zero bits.
class BitWriter {
public:
    void Clear() {
        m_bytes.clear();
        m_acc = 0;
        m_count = 0;
    }

    // Appends the low `bits` bits (at most 32) of `value`.
    void Put(int bits, std::uint32_t value) {
        m_acc = (m_acc << bits) | (value & ((std::uint64_t(1) << bits) - 1));
        m_count += bits;
        if (m_count >= 32) {
            Drain();
        }
    }
    void Put48(std::uint64_t value) {
        Put(24, static_cast<std::uint32_t>(value >> 24));
        Put(24, static_cast<std::uint32_t>(value));
    }
    // Appends the first `bits` bits of a packed bit string.
    void PutBits(const std::uint8_t* data, std::uint64_t bits);

    std::uint64_t BitCount() const { return m_bytes.size() * 8 + m_count; }
    // Pads to a byte and returns the bytes; the writer stays usable for Clear().
    const std::vector<std::uint8_t>& Finish();
    // Moves out the whole bytes written so far, keeping the unfinished byte.
    void TakeWholeBytes(std::vector<std::uint8_t>& out);

private:
    void Drain() {
        while (m_count >= 8) {
            m_count -= 8;
            m_bytes.push_back(static_cast<std::uint8_t>(m_acc >> m_count));
        }
    }

    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_acc = 0;
    int m_count = 0;
};

} // namespace bzip2
