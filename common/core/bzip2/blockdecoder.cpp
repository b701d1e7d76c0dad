// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/blockdecoder.h"

#include "core/bzip2/bitreader.h"
#include "core/bzip2/format.h"
#include "core/bzip2/rle1.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace bzip2 {
namespace {

constexpr int kFastBits = 10;

// One Huffman table: codes up to kFastBits long resolve in one lookup, longer
// ones by the canonical code ranges of each length.
struct DecodeTable {
    std::array<std::uint16_t, 1 << kFastBits> fast;            // symbol << 5 | length, 0 = longer code
    std::array<std::int32_t, kMaxDecodeCodeLength + 2> first;  // first code of each length
    std::array<std::int32_t, kMaxDecodeCodeLength + 2> count;  // codes of each length
    std::array<std::int32_t, kMaxDecodeCodeLength + 2> offset; // index of the first in `sorted`
    std::array<std::uint16_t, kMaxAlphabet> sorted;            // symbols by code
    int maxLength;

    // False when the lengths over-fill the code space.
    bool Build(const std::uint8_t* lengths, int alphabet) {
        count.fill(0);
        maxLength = 0;
        for (int s = 0; s < alphabet; ++s) {
            ++count[lengths[s]];
            maxLength = std::max<int>(maxLength, lengths[s]);
        }
        std::int64_t code = 0;
        int index = 0;
        for (int len = 1; len <= kMaxDecodeCodeLength; ++len) {
            first[len] = static_cast<std::int32_t>(code);
            offset[len] = index;
            code += count[len];
            index += count[len];
            if (code > (std::int64_t(1) << len)) {
                return false;
            }
            code <<= 1;
        }
        std::array<int, kMaxDecodeCodeLength + 2> next{};
        for (int len = 1; len <= kMaxDecodeCodeLength; ++len) {
            next[len] = offset[len];
        }
        for (int s = 0; s < alphabet; ++s) {
            sorted[next[lengths[s]]++] = static_cast<std::uint16_t>(s);
        }
        fast.fill(0);
        for (int len = 1; len <= kFastBits; ++len) {
            for (int k = 0; k < count[len]; ++k) {
                std::uint32_t c = static_cast<std::uint32_t>(first[len] + k);
                std::uint16_t entry = static_cast<std::uint16_t>((sorted[offset[len] + k] << 5) | len);
                std::uint32_t lo = c << (kFastBits - len), n = 1u << (kFastBits - len);
                for (std::uint32_t f = 0; f < n; ++f) {
                    fast[lo + f] = entry;
                }
            }
        }
        return true;
    }

    // The next symbol, or -1 for a bit pattern that is no code.
    int Decode(BitReader& in) const {
        std::uint32_t bits = in.Peek(kMaxDecodeCodeLength);
        std::uint16_t e = fast[bits >> (kMaxDecodeCodeLength - kFastBits)];
        if (e != 0) {
            in.Skip(e & 31);
            return e >> 5;
        }
        for (int len = kFastBits + 1; len <= maxLength; ++len) {
            std::int32_t c = static_cast<std::int32_t>(bits >> (kMaxDecodeCodeLength - len));
            if (c - first[len] < count[len] && c >= first[len]) {
                in.Skip(len);
                return sorted[offset[len] + (c - first[len])];
            }
        }
        return -1;
    }
};

struct Tables {
    int groups = 0;
    int alphabet = 0;
    std::uint8_t seqToByte[256] = {};
    int inUse = 0;
    std::vector<std::uint8_t> selectors;
    DecodeTable table[kMaxGroups];
};

BlockStatus Fail(const BitReader& in) {
    return in.Overrun() ? BlockStatus::Truncated : BlockStatus::Corrupt;
}

BlockStatus ReadTables(BitReader& in, Tables& t) {
    std::uint32_t ranges = in.Get(16);
    t.inUse = 0;
    for (int r = 0; r < 16; ++r) {
        if (!(ranges & (0x8000u >> r))) {
            continue;
        }
        std::uint32_t bits = in.Get(16);
        for (int k = 0; k < 16; ++k) {
            if (bits & (0x8000u >> k)) {
                t.seqToByte[t.inUse++] = static_cast<std::uint8_t>(r * 16 + k);
            }
        }
    }
    if (t.inUse == 0) {
        return Fail(in);
    }
    t.alphabet = t.inUse + 2;

    t.groups = static_cast<int>(in.Get(3));
    std::uint32_t selectorCount = in.Get(15);
    if (t.groups < kMinGroups || t.groups > kMaxGroups || selectorCount < 1) {
        return Fail(in);
    }
    // Selectors past the most a block can use are read and ignored, as the
    // reference decoder does.
    t.selectors.resize(std::min<std::uint32_t>(selectorCount, kMaxSelectors));
    std::uint8_t list[kMaxGroups] = {0, 1, 2, 3, 4, 5};
    for (std::uint32_t i = 0; i < selectorCount; ++i) {
        int j = 0;
        while (in.Get(1)) {
            if (++j >= t.groups) {
                return Fail(in);
            }
        }
        std::uint8_t v = list[j];
        for (int k = j; k > 0; --k) {
            list[k] = list[k - 1];
        }
        list[0] = v;
        if (i < t.selectors.size()) {
            t.selectors[i] = v;
        }
    }

    std::uint8_t lengths[kMaxAlphabet];
    for (int g = 0; g < t.groups; ++g) {
        int current = static_cast<int>(in.Get(5));
        for (int s = 0; s < t.alphabet; ++s) {
            for (;;) {
                if (current < 1 || current > kMaxDecodeCodeLength) {
                    return Fail(in);
                }
                if (!in.Get(1)) {
                    break;
                }
                current += in.Get(1) ? -1 : 1;
            }
            lengths[s] = static_cast<std::uint8_t>(current);
        }
        // No encoder writes such a table, yet the library's reader decodes with
        // it in a way of its own; the caller can hand the stream to the library.
        if (!t.table[g].Build(lengths, t.alphabet)) {
            return in.Overrun() ? BlockStatus::Truncated : BlockStatus::OverfullCode;
        }
    }
    return in.Overrun() ? BlockStatus::Truncated : BlockStatus::Ok;
}

} // namespace

BlockStatus BlockDecoder::Decode(const std::uint8_t* data, std::size_t size, std::uint64_t startBit,
                                 std::uint32_t maxBlockBytes, DecodedBlock& out) {
    maxBlockBytes = std::min(maxBlockBytes, kMaxBlockBytes);
    BitReader in(data, size, startBit);
    std::uint64_t magic = (std::uint64_t(in.Get(24)) << 24) | in.Get(24);
    if (magic != kBlockMagic) {
        return Fail(in);
    }
    out.storedCrc = in.Get(32);
    if (in.Get(1)) {
        return in.Overrun() ? BlockStatus::Truncated : BlockStatus::Unsupported;
    }
    std::uint32_t origin = in.Get(24);

    Tables t;
    if (BlockStatus s = ReadTables(in, t); s != BlockStatus::Ok) {
        return s;
    }

    // Huffman symbols to bytes: zero runs and move-to-front.
    std::vector<std::uint8_t>& ll = out.rle1;
    ll.resize(maxBlockBytes);
    std::uint32_t counts[256] = {};
    std::uint8_t mtf[256];
    for (int i = 0; i < 256; ++i) {
        mtf[i] = static_cast<std::uint8_t>(i);
    }
    const int eob = t.inUse + 1;
    std::uint32_t n = 0;
    std::uint32_t run = 0, runWeight = 1;
    std::size_t group = 0;
    int left = 0;
    const DecodeTable* table = nullptr;
    for (;;) {
        if (left == 0) {
            if (group >= t.selectors.size() || in.Overrun()) {
                return Fail(in);
            }
            table = &t.table[t.selectors[group++]];
            left = kGroupSize;
        }
        --left;
        int sym = table->Decode(in);
        if (sym < 0) {
            return Fail(in);
        }
        if (sym <= kRunB) {
            // Bijective base 2: RUNA adds the digit weight, RUNB twice that.
            run += runWeight << sym;
            runWeight <<= 1;
            if (run > maxBlockBytes) {
                return Fail(in);
            }
            continue;
        }
        if (run > 0) {
            if (n + run > maxBlockBytes) {
                return Fail(in);
            }
            std::uint8_t b = t.seqToByte[mtf[0]];
            std::memset(ll.data() + n, b, run);
            counts[b] += run;
            n += run;
            run = 0;
            runWeight = 1;
        }
        if (sym == eob) {
            break;
        }
        if (n >= maxBlockBytes) {
            return Fail(in);
        }
        int k = sym - 1;
        std::uint8_t v = mtf[k];
        std::memmove(mtf + 1, mtf, static_cast<std::size_t>(k));
        mtf[0] = v;
        std::uint8_t b = t.seqToByte[v];
        ll[n++] = b;
        ++counts[b];
    }
    if (in.Overrun()) {
        return BlockStatus::Truncated;
    }
    if (origin >= n) {
        return BlockStatus::Corrupt;
    }
    out.endBit = in.Position();

    // Inverse transform. tt maps each row to the row of the next byte of the
    // block, lf to the row of the previous one; each entry keeps that row in its
    // high 24 bits and a byte in its low 8. Walking one chain is a string of
    // dependent cache misses, so the block is rebuilt from both ends at once:
    // forwards from its first byte and backwards from its last.
    m_tt.resize(n);
    m_lf.resize(n);
    std::uint32_t* tt = m_tt.data();
    std::uint32_t* lf = m_lf.data();
    std::uint32_t start[256];
    std::uint32_t sum = 0;
    for (int c = 0; c < 256; ++c) {
        start[c] = sum;
        sum += counts[c];
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        tt[i] = ll[i];
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t c = ll[i];
        std::uint32_t row = start[c]++;
        tt[row] |= i << 8;
        lf[i] = (row << 8) | c;
    }
    std::uint8_t* o = ll.data();
    std::uint32_t forward = tt[origin] >> 8;
    std::uint32_t backward = origin;
    const std::uint32_t half = n / 2;
    for (std::uint32_t k = 0; k < half; ++k) {
        std::uint32_t e = tt[forward];
        std::uint32_t g = lf[backward];
        o[k] = static_cast<std::uint8_t>(e);
        o[n - 1 - k] = static_cast<std::uint8_t>(g);
        forward = e >> 8;
        backward = g >> 8;
    }
    if (n % 2 == 1) {
        o[half] = static_cast<std::uint8_t>(tt[forward]);
    }
    ll.resize(n);

    std::uint32_t crc = Rle1BlockCrc(ll.data(), n, &out.expandedSize);
    if (crc != out.storedCrc) {
        return BlockStatus::Corrupt;
    }
    return BlockStatus::Ok;
}

} // namespace bzip2
