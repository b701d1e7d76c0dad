// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace bzip2 {

// Reads bit fields most significant bit first from a byte buffer, starting at any
// bit. Reading past the end yields zero bits and is remembered (Overrun), so a
// decoder never touches memory outside the buffer and can tell truncated input.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size, std::uint64_t startBit)
        : m_data(data), m_size(size), m_next(startBit / 8) {
        Refill();
        Skip(static_cast<int>(startBit % 8));
    }

    // The next `bits` bits (1 to 32) without consuming them.
    std::uint32_t Peek(int bits) {
        if (m_count < bits) {
            Refill();
        }
        return static_cast<std::uint32_t>(m_acc >> (64 - bits));
    }
    void Skip(int bits) {
        if (m_count < bits) {
            Refill();
        }
        m_acc <<= bits;
        m_count -= bits;
    }
    std::uint32_t Get(int bits) {
        std::uint32_t v = Peek(bits);
        Skip(bits);
        return v;
    }
    // The bit position in the buffer of the next bit to read.
    std::uint64_t Position() const { return m_next * 8 - static_cast<std::uint64_t>(m_count); }
    bool Overrun() const { return Position() > static_cast<std::uint64_t>(m_size) * 8; }

private:
    // Keeps at least 56 valid bits in the left-aligned accumulator.
    void Refill() {
        if (m_next + 8 <= m_size) {
            std::uint64_t w = 0;
            for (int i = 0; i < 8; ++i) {
                w = (w << 8) | m_data[m_next + i];
            }
            // Bits of a partly taken byte are loaded again later with the same values.
            m_acc |= w >> m_count;
            int bytes = (64 - m_count) >> 3;
            m_next += static_cast<std::size_t>(bytes);
            m_count += bytes * 8;
            return;
        }
        while (m_count <= 56) {
            std::uint64_t byte = m_next < m_size ? m_data[m_next] : 0;
            ++m_next;
            m_acc |= byte << (56 - m_count);
            m_count += 8;
        }
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next; // index of the next byte to load
    std::uint64_t m_acc = 0;
    int m_count = 0; // valid bits in m_acc
};

} // namespace bzip2
