// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/blockencoder.h"

#include "core/bzip2/format.h"
#include "core/bzip2/huffman.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bzip2 {
namespace {

constexpr int kIterations = 4;

int GroupCountFor(std::size_t symbols) {
    if (symbols < 200) {
        return 2;
    }
    if (symbols < 600) {
        return 3;
    }
    if (symbols < 1200) {
        return 4;
    }
    if (symbols < 2400) {
        return 5;
    }
    return 6;
}

// Moves the value at position `j` (at least 1) to the front and every value in
// front of it back by one. Only the first `limit` entries (a multiple of 16) hold
// used values. Whole vectors only: a byte store into the array would stall the
// next vector load.
inline void ShiftPositions(std::uint8_t* position, int limit, std::uint8_t j) {
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(static_cast<char>(j - 1));
    const __m128i hit = _mm_set1_epi8(static_cast<char>(j));
    for (int k = 0; k < limit; k += 16) {
        __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(position + k));
        // p < j exactly when max(p, j - 1) == j - 1; the all-ones mask is -1.
        __m128i front = _mm_cmpeq_epi8(_mm_max_epu8(p, below), below);
        __m128i moved = _mm_andnot_si128(_mm_cmpeq_epi8(p, hit), _mm_sub_epi8(p, front));
        _mm_store_si128(reinterpret_cast<__m128i*>(position + k), moved);
    }
#else
    for (int k = 0; k < limit; ++k) {
        position[k] =
            position[k] == j ? 0 : static_cast<std::uint8_t>(position[k] + (position[k] < j ? 1 : 0));
    }
#endif
}

} // namespace

int BlockEncoder::Encode(const std::uint8_t* block, std::uint32_t length, std::uint32_t blockCrc,
                         BitWriter& out) {
    std::memset(m_inUse, 0, sizeof m_inUse);
    for (std::uint32_t i = 0; i < length; ++i) {
        m_inUse[block[i]] = true;
    }
    m_inUseCount = 0;
    for (int c = 0; c < 256; ++c) {
        if (m_inUse[c]) {
            m_seqOf[c] = static_cast<std::uint8_t>(m_inUseCount++);
        }
    }
    m_alphabet = m_inUseCount + 2;

    m_last.resize(length);
    std::int32_t origin = m_bwt.Transform(block, static_cast<std::int32_t>(length), m_last.data());
    if (origin < 0) {
        return -1;
    }
    MoveToFront(length);
    ChooseTables();
    WriteBlock(blockCrc, origin, out);
    return 0;
}

// Move-to-front over the used byte values. Each value's position in the list is
// kept instead of the list: a hit at position j moves every value in front of it
// back by one, a branch-free pass the compiler vectorises; this costs the same for
// random data (deep hits) as for text.
void BlockEncoder::MoveToFront(std::uint32_t length) {
    m_symbols.resize(length + 1);
    std::memset(m_freq, 0, sizeof m_freq);
    alignas(32) std::uint8_t position[256];
    for (int i = 0; i < 256; ++i) {
        position[i] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t front = 0; // the value at position 0
    std::uint16_t* sym = m_symbols.data();
    std::uint32_t count = 0;
    std::uint32_t zeroRun = 0;
    auto flushZeros = [&]() {
        // Bijective base 2, least significant digit first: RUNA = 1, RUNB = 2.
        std::uint32_t n = zeroRun - 1;
        for (;;) {
            std::uint16_t digit = (n & 1) ? kRunB : kRunA;
            sym[count++] = digit;
            ++m_freq[digit];
            if (n < 2) {
                break;
            }
            n = (n - 2) / 2;
        }
        zeroRun = 0;
    };
    const std::uint8_t* last = m_last.data();
    const int limit = (m_inUseCount + 15) & ~15;
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint8_t s = m_seqOf[last[i]];
        if (s == front) {
            ++zeroRun;
            continue;
        }
        if (zeroRun > 0) {
            flushZeros();
        }
        std::uint8_t j = position[s];
        ShiftPositions(position, limit, j);
        front = s;
        std::uint16_t symbol = static_cast<std::uint16_t>(j + 1);
        sym[count++] = symbol;
        ++m_freq[symbol];
    }
    if (zeroRun > 0) {
        flushZeros();
    }
    std::uint16_t eob = static_cast<std::uint16_t>(m_inUseCount + 1);
    sym[count++] = eob;
    ++m_freq[eob];
    m_symbols.resize(count);
}

void BlockEncoder::ChooseTables() {
    const std::size_t symbolCount = m_symbols.size();
    const std::uint16_t* sym = m_symbols.data();
    const int alphabet = m_alphabet;
    m_groups = GroupCountFor(symbolCount);

    // Start with tables that each cover a slice of the alphabet of about equal
    // total frequency: cheap inside the slice, expensive outside.
    {
        std::size_t remaining = symbolCount;
        int lo = 0;
        for (int t = m_groups; t > 0; --t) {
            std::size_t target = remaining / t;
            std::size_t have = 0;
            int hi = lo - 1;
            while (have < target && hi < alphabet - 1) {
                have += m_freq[++hi];
            }
            for (int v = 0; v < alphabet; ++v) {
                m_lengths[t - 1][v] = (v >= lo && v <= hi) ? 0 : 15;
            }
            lo = hi + 1;
            remaining -= have;
        }
    }

    const std::size_t groupCount = (symbolCount + kGroupSize - 1) / kGroupSize;
    m_selectors.resize(groupCount);
    std::uint32_t freq[kMaxGroups][kMaxAlphabet];
    // Lengths packed four tables to a 64-bit word: one add scores four tables.
    std::uint64_t packed[2][kMaxAlphabet];
    for (int iter = 0; iter < kIterations; ++iter) {
        std::memset(freq, 0, sizeof freq);
        for (int v = 0; v < alphabet; ++v) {
            std::uint64_t p0 = 0, p1 = 0;
            for (int t = 0; t < m_groups; ++t) {
                std::uint64_t len = m_lengths[t][v];
                if (t < 4) {
                    p0 |= len << (16 * t);
                } else {
                    p1 |= len << (16 * (t - 4));
                }
            }
            packed[0][v] = p0;
            packed[1][v] = p1;
        }
        for (std::size_t g = 0; g < groupCount; ++g) {
            std::size_t begin = g * kGroupSize;
            std::size_t end = std::min(begin + kGroupSize, symbolCount);
            std::uint64_t c0 = 0, c1 = 0;
            for (std::size_t i = begin; i < end; ++i) {
                c0 += packed[0][sym[i]];
                c1 += packed[1][sym[i]];
            }
            int best = 0;
            std::uint32_t bestCost = 0xFFFFFFFFu;
            for (int t = 0; t < m_groups; ++t) {
                std::uint32_t cost =
                    static_cast<std::uint32_t>(((t < 4 ? c0 : c1) >> (16 * (t % 4))) & 0xFFFF);
                if (cost < bestCost) {
                    bestCost = cost;
                    best = t;
                }
            }
            m_selectors[g] = static_cast<std::uint8_t>(best);
            for (std::size_t i = begin; i < end; ++i) {
                ++freq[best][sym[i]];
            }
        }
        for (int t = 0; t < m_groups; ++t) {
            MakeCodeLengths(freq[t], alphabet, kMaxEncodeCodeLength, m_lengths[t]);
        }
    }
}

void BlockEncoder::WriteBlock(std::uint32_t blockCrc, std::int32_t origin, BitWriter& out) {
    out.Put48(kBlockMagic);
    out.Put(32, blockCrc);
    out.Put(1, 0); // not randomised
    out.Put(24, static_cast<std::uint32_t>(origin));

    // Which of the sixteen ranges of sixteen byte values occur, then each used range.
    std::uint32_t ranges = 0;
    for (int r = 0; r < 16; ++r) {
        for (int k = 0; k < 16; ++k) {
            if (m_inUse[r * 16 + k]) {
                ranges |= 0x8000u >> r;
            }
        }
    }
    out.Put(16, ranges);
    for (int r = 0; r < 16; ++r) {
        if (!(ranges & (0x8000u >> r))) {
            continue;
        }
        std::uint32_t bits = 0;
        for (int k = 0; k < 16; ++k) {
            if (m_inUse[r * 16 + k]) {
                bits |= 0x8000u >> k;
            }
        }
        out.Put(16, bits);
    }

    out.Put(3, static_cast<std::uint32_t>(m_groups));
    out.Put(15, static_cast<std::uint32_t>(m_selectors.size()));
    // Selectors, move-to-front coded, each in unary.
    std::uint8_t list[kMaxGroups];
    for (int t = 0; t < kMaxGroups; ++t) {
        list[t] = static_cast<std::uint8_t>(t);
    }
    for (std::uint8_t selector : m_selectors) {
        int j = 0;
        while (list[j] != selector) {
            ++j;
        }
        for (int k = j; k > 0; --k) {
            list[k] = list[k - 1];
        }
        list[0] = selector;
        out.Put(j + 1, ((1u << j) - 1) << 1);
    }

    // Code lengths, each as a delta from the previous one: "10" up, "11" down, "0" done.
    for (int t = 0; t < m_groups; ++t) {
        int current = m_lengths[t][0];
        out.Put(5, static_cast<std::uint32_t>(current));
        for (int v = 0; v < m_alphabet; ++v) {
            int target = m_lengths[t][v];
            while (current < target) {
                out.Put(2, 2);
                ++current;
            }
            while (current > target) {
                out.Put(2, 3);
                --current;
            }
            out.Put(1, 0);
        }
    }

    std::uint32_t codes[kMaxGroups][kMaxAlphabet];
    for (int t = 0; t < m_groups; ++t) {
        AssignCodes(m_lengths[t], m_alphabet, codes[t]);
    }
    const std::uint16_t* sym = m_symbols.data();
    const std::size_t symbolCount = m_symbols.size();
    for (std::size_t g = 0; g < m_selectors.size(); ++g) {
        const std::uint8_t* lengths = m_lengths[m_selectors[g]];
        const std::uint32_t* code = codes[m_selectors[g]];
        std::size_t end = std::min((g + 1) * kGroupSize, symbolCount);
        for (std::size_t i = g * kGroupSize; i < end; ++i) {
            out.Put(lengths[sym[i]], code[sym[i]]);
        }
    }
}

} // namespace bzip2
