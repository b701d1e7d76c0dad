// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rlecoding.h"

#include "core/codec/rlecompress.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Loads 8 bytes so that the byte at p is the lowest byte of the value.
inline std::uint64_t LoadLittle64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap64(v);
    }
    return v;
}

// A scanner looks at kWidth positions at once. FirstPair copies in[0, kWidth) to
// out (a literal stretch is thus copied while it is searched) and returns the
// first k < kWidth with in[k] == in[k + 1], or kWidth; it reads in[0, kWidth].
// CountRun returns how many of p[0, limit) equal x before the first that does not.

struct WordScan {
    static constexpr std::size_t kWidth = 8;

    static std::size_t FirstPair(std::uint8_t* out, const std::uint8_t* in) {
        std::memcpy(out, in, kWidth);
        std::uint64_t x = LoadLittle64(in) ^ LoadLittle64(in + 1);
        // A zero byte of x marks equal neighbours. The lowest flagged byte of this
        // classic test is always exact; only higher ones can be false alarms.
        std::uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        return zero ? static_cast<std::size_t>(std::countr_zero(zero)) >> 3 : kWidth;
    }

    static std::size_t CountRun(const std::uint8_t* p, std::uint8_t x, std::size_t limit) {
        const std::uint64_t pattern = 0x0101010101010101ull * x;
        std::size_t c = 0;
        for (; c + 8 <= limit; c += 8) {
            std::uint64_t differ = LoadLittle64(p + c) ^ pattern;
            if (differ) {
                return c + (static_cast<std::size_t>(std::countr_zero(differ)) >> 3);
            }
        }
        while (c < limit && p[c] == x) {
            ++c;
        }
        return c;
    }
};

#if defined(__SSE2__)
struct Sse2Scan {
    static constexpr std::size_t kWidth = 32;

    static std::size_t FirstPair(std::uint8_t* out, const std::uint8_t* in) {
        __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
        __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 17));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), a1);
        auto m0 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0)));
        auto m1 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1)));
        std::uint32_t mask = m0 | (m1 << 16);
        return mask ? static_cast<std::size_t>(std::countr_zero(mask)) : kWidth;
    }

    static std::size_t CountRun(const std::uint8_t* p, std::uint8_t x, std::size_t limit) {
        const __m128i pattern = _mm_set1_epi8(static_cast<char>(x));
        std::size_t c = 0;
        for (; c + 16 <= limit; c += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + c));
            auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern)));
            if (equal != 0xFFFF) {
                return c + static_cast<std::size_t>(std::countr_zero(~equal));
            }
        }
        while (c < limit && p[c] == x) {
            ++c;
        }
        return c;
    }
};
using FastScan = Sse2Scan;
#else
using FastScan = WordScan;
#endif

using rle_detail::kMaxCount;

// Encodes in[i, n) into out from o on; returns the encoded length.
template <typename Scan>
std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t i = 0,
                   std::size_t o = 0) {
    constexpr std::size_t W = Scan::kWidth;
    while (i < n) {
        // Copy the literal stretch up to the next pair of equal neighbours.
        for (;;) {
            if (i + W + 1 <= n) {
                std::size_t k = Scan::FirstPair(out + o, in + i);
                i += k;
                o += k;
                if (k < W) {
                    break;
                }
                continue;
            }
            while (i + 1 < n && in[i] != in[i + 1]) {
                out[o++] = in[i++];
            }
            if (i + 1 >= n) {
                if (i < n) {
                    out[o++] = in[i++];
                }
                return o;
            }
            break;
        }
        // A pair at i: X X and the count of further copies.
        const std::uint8_t x = in[i];
        const std::size_t j = i + 2;
        const std::size_t count = Scan::CountRun(in + j, x, std::min(n - j, kMaxCount));
        out[o] = x;
        out[o + 1] = x;
        out[o + 2] = static_cast<std::uint8_t>(count);
        o += 3;
        i = j + count;
    }
    return o;
}

// Decodes in[i, n) into out from o on; returns the decoded length or -1.
template <typename Scan>
std::int64_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t cap,
                    std::size_t i = 0, std::size_t o = 0) {
    constexpr std::size_t W = Scan::kWidth;
    while (i < n) {
        for (;;) {
            if (i + W + 1 <= n && o + W <= cap) {
                std::size_t k = Scan::FirstPair(out + o, in + i);
                i += k;
                o += k;
                if (k < W) {
                    break;
                }
                continue;
            }
            // Near the end of the input or of the output: byte by byte, for at
            // most one scanner width before the fast path can resume.
            while (i + 1 < n && in[i] != in[i + 1]) {
                if (o >= cap) {
                    return -1;
                }
                out[o++] = in[i++];
            }
            if (i + 1 >= n) {
                if (i < n) {
                    if (o >= cap) {
                        return -1;
                    }
                    out[o++] = in[i++];
                }
                return static_cast<std::int64_t>(o);
            }
            break;
        }
        if (i + 2 >= n) {
            return -1; // a pair without its count byte
        }
        const std::size_t run = std::size_t{in[i + 2]} + 2;
        if (run > cap - o) {
            return -1;
        }
        std::memset(out + o, in[i], run);
        o += run;
        i += 3;
    }
    return static_cast<std::int64_t>(o);
}

#if defined(__SSE2__)
// The vector paths work on windows of 32 bytes and take every pair inside a
// window from one bit mask, so that finding the next pair costs a few bit
// operations instead of another round of loads and compares. They stop where a
// window or its copies could reach past the input or the output and leave the
// rest to the loops above.

constexpr std::size_t kWindow = 32;

// Bit k (k < 32) is set when in[k] == in[k + 1]. Reads in[0, 32].
inline std::uint64_t PairMask(const std::uint8_t* in) {
    __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
    __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 17));
    auto m0 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0)));
    auto m1 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1)));
    return m0 | (std::uint64_t{m1} << 16);
}

inline void Copy32(std::uint8_t* out, const std::uint8_t* in) {
    __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), a1);
}

// Stores `run` copies of x, and up to 15 bytes more.
inline void Fill(std::uint8_t* out, std::uint8_t x, std::size_t run) {
    const __m128i v = _mm_set1_epi8(static_cast<char>(x));
    for (std::size_t f = 0; f < run; f += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + f), v);
    }
}

// Each window is copied to the output whole first; after every triple the rest
// of the window is copied again at the output's new place. Within a window the
// count of a run is read off the mask too (bit k + 1 set: the byte after the
// pair continues it); only a run that reaches the window's end is counted in
// memory.
void EncodeWindows(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& iOut,
                   std::size_t& oOut) {
    std::size_t i = iOut;
    std::size_t o = oOut;
    while (i + 2 * kWindow + 1 <= n) {
        const std::uint64_t m = PairMask(in + i);
        Copy32(out + o, in + i);
        std::size_t pos = 0;
        for (;;) {
            const std::uint64_t rest = m >> pos << pos;
            if (rest == 0) {
                o += kWindow - pos;
                i += kWindow;
                break;
            }
            const auto k = static_cast<std::size_t>(std::countr_zero(rest));
            o += k - pos;
            const std::uint8_t x = in[i + k];
            auto count = static_cast<std::size_t>(std::countr_zero(~(m >> (k + 1))));
            if (k + 1 + count >= kWindow) {
                const std::size_t j = i + k + 2;
                count = Sse2Scan::CountRun(in + j, x, std::min(n - j, kMaxCount));
            }
            out[o] = x;
            out[o + 1] = x;
            out[o + 2] = static_cast<std::uint8_t>(count);
            o += 3;
            pos = k + 2 + count;
            if (pos >= kWindow) {
                i += pos;
                break;
            }
            Copy32(out + o, in + i + pos);
        }
    }
    iOut = i;
    oOut = o;
}

// The same walk over encoded bytes: a pair at k is a triple, the walk goes on at
// k + 3. Stops before any store could pass the capacity.
void DecodeWindows(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t cap,
                   std::size_t& iOut, std::size_t& oOut) {
    std::size_t i = iOut;
    std::size_t o = oOut;
    while (i + 2 * kWindow + 1 <= n && o + kWindow <= cap) {
        const std::uint64_t m = PairMask(in + i);
        Copy32(out + o, in + i);
        std::size_t pos = 0;
        for (;;) {
            const std::uint64_t rest = m >> pos << pos;
            if (rest == 0) {
                o += kWindow - pos;
                i += kWindow;
                break;
            }
            const auto k = static_cast<std::size_t>(std::countr_zero(rest));
            o += k - pos;
            const std::size_t run = std::size_t{in[i + k + 2]} + 2;
            if (run + 2 * kWindow > cap - o) {
                iOut = i + k;
                oOut = o;
                return;
            }
            Fill(out + o, in[i + k], run);
            o += run;
            pos = k + 3;
            if (pos >= kWindow) {
                i += pos;
                break;
            }
            Copy32(out + o, in + i + pos);
        }
    }
    iOut = i;
    oOut = o;
}
#endif

} // namespace

std::size_t RleEncode(const std::uint8_t* input, std::size_t length, std::uint8_t* output) {
    std::size_t i = 0;
    std::size_t o = 0;
    if (RleEncodeByteCompress(input, length, output, i, o)) {
        return Encode<FastScan>(input, length, output, i, o);
    }
    return rle_detail::EncodeVector128(input, length, output);
}

std::int64_t RleDecode(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
                       std::size_t capacity) {
#if defined(__SSE2__)
    std::size_t i = 0;
    std::size_t o = 0;
    DecodeWindows(input, length, output, capacity, i, o);
    return Decode<FastScan>(input, length, output, capacity, i, o);
#else
    return Decode<FastScan>(input, length, output, capacity);
#endif
}

namespace rle_detail {

std::size_t CountRun(const std::uint8_t* p, std::uint8_t x, std::size_t limit) {
    return FastScan::CountRun(p, x, limit);
}

std::size_t EncodeVector128(const std::uint8_t* input, std::size_t length, std::uint8_t* output) {
#if defined(__SSE2__)
    std::size_t i = 0;
    std::size_t o = 0;
    EncodeWindows(input, length, output, i, o);
    return Encode<FastScan>(input, length, output, i, o);
#else
    return Encode<FastScan>(input, length, output);
#endif
}

std::size_t EncodeWords(const std::uint8_t* input, std::size_t length, std::uint8_t* output) {
    return Encode<WordScan>(input, length, output);
}

std::int64_t DecodeWords(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
                         std::size_t capacity) {
    return Decode<WordScan>(input, length, output, capacity);
}

} // namespace rle_detail
