// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/rle1.h"

#include "core/bzip2/crc.h"

#include <algorithm>
#include <cstring>

namespace bzip2 {

Rle1Encoder::Rle1Encoder(std::uint32_t capacity) : m_out(capacity), m_capacity(capacity) {}

std::size_t Rle1Encoder::Add(const std::uint8_t* data, std::size_t length) {
    if (m_full) {
        return 0;
    }
    std::uint8_t* out = m_out.data();
    std::uint32_t size = m_size;
    std::uint32_t run = m_runLength;
    std::uint8_t runByte = m_runByte;
    std::size_t i = 0;
    for (; i < length; ++i) {
        std::uint8_t c = data[i];
        if (run > 0 && c == runByte && run < 255) {
            if (run < 3) {
                if (size + 1 > m_capacity) {
                    break;
                }
                out[size++] = c;
            } else if (run == 3) {
                // The fourth copy commits the run to a count byte.
                if (size + 2 > m_capacity) {
                    break;
                }
                out[size++] = c;
            }
            ++run;
            continue;
        }
        // A new run: close the old one (its count byte was reserved) and start.
        std::uint32_t reserved = run >= 4 ? 1 : 0;
        if (size + reserved + 1 > m_capacity) {
            break;
        }
        if (reserved) {
            out[size++] = static_cast<std::uint8_t>(run - 4);
        }
        out[size++] = c;
        run = 1;
        runByte = c;
    }
    m_size = size;
    m_runLength = run;
    m_runByte = runByte;
    if (i < length) {
        m_full = true;
    }
    return i;
}

void Rle1Encoder::Finish(std::vector<std::uint8_t>& out) {
    if (m_runLength >= 4) {
        m_out[m_size++] = static_cast<std::uint8_t>(m_runLength - 4);
    }
    out.assign(m_out.begin(), m_out.begin() + m_size);
    m_size = 0;
    m_runLength = 0;
    m_full = false;
}

void Rle1Decoder::Reset(const std::uint8_t* data, std::size_t length) {
    m_data = data;
    m_length = length;
    m_pos = 0;
    m_segmentStart = 0;
    m_pendingCount = 0;
}

namespace {

// The first index r >= from with data[r..r+3] all equal, or `length`.
std::size_t FindRunOfFour(const std::uint8_t* data, std::size_t from, std::size_t length) {
    std::size_t i = from;
    while (i + 3 < length) {
        std::uint8_t c = data[i];
        if (data[i + 1] != c) {
            i += 1;
        } else if (data[i + 2] != c) {
            i += 2;
        } else if (data[i + 3] != c) {
            i += 3;
        } else {
            return i;
        }
    }
    return length;
}

} // namespace

std::size_t Rle1Decoder::Produce(std::uint8_t* out, std::size_t capacity) {
    std::size_t produced = 0;
    while (produced < capacity) {
        if (m_pendingCount > 0) {
            std::size_t n = std::min<std::size_t>(m_pendingCount, capacity - produced);
            std::memset(out + produced, m_last, n);
            produced += n;
            m_pendingCount -= static_cast<std::uint32_t>(n);
            continue;
        }
        if (m_pos == m_length) {
            break;
        }
        // Literal bytes up to the next run of four, which may have begun among the
        // bytes already delivered (but not before the last count byte).
        std::size_t from = std::max(m_segmentStart, m_pos >= 3 ? m_pos - 3 : 0);
        std::size_t run = FindRunOfFour(m_data, from, m_length);
        std::size_t literalEnd = run == m_length ? m_length : run + 4;
        std::size_t n = std::min(literalEnd - m_pos, capacity - produced);
        std::memcpy(out + produced, m_data + m_pos, n);
        produced += n;
        m_pos += n;
        if (m_pos == literalEnd && run != m_length && m_pos < m_length) {
            // The count byte after a run of four: that many more copies.
            m_last = m_data[run];
            m_pendingCount = m_data[m_pos++];
            m_segmentStart = m_pos;
        }
    }
    return produced;
}

std::uint32_t Rle1BlockCrc(const std::uint8_t* data, std::size_t length, std::uint64_t* expandedSize) {
    std::uint32_t crc = kCrcInit;
    std::uint64_t size = 0;
    std::size_t i = 0;
    while (i < length) {
        // Find the next run of four equal bytes; everything before it is literal.
        std::size_t start = i;
        std::size_t run = FindRunOfFour(data, i, length);
        std::size_t runEnd = run == length ? length : run + 4;
        if (runEnd == length) {
            crc = CrcUpdate(crc, data + start, length - start);
            size += length - start;
            break;
        }
        crc = CrcUpdate(crc, data + start, runEnd - start);
        size += runEnd - start;
        crc = CrcUpdateRun(crc, data[run], data[runEnd]);
        size += data[runEnd];
        i = runEnd + 1;
    }
    *expandedSize = size;
    return CrcFinish(crc);
}

} // namespace bzip2
