// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rlecoding.h"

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

constexpr std::size_t kMaxCount = 255;

template <typename Scan>
std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    constexpr std::size_t W = Scan::kWidth;
    std::size_t i = 0;
    std::size_t o = 0;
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

template <typename Scan>
std::int64_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t cap) {
    constexpr std::size_t W = Scan::kWidth;
    std::size_t i = 0;
    std::size_t o = 0;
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

} // namespace

std::size_t RleEncode(const std::uint8_t* input, std::size_t length, std::uint8_t* output) {
    return Encode<FastScan>(input, length, output);
}

std::int64_t RleDecode(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
                       std::size_t capacity) {
    return Decode<FastScan>(input, length, output, capacity);
}

namespace rle_detail {

std::size_t EncodeWords(const std::uint8_t* input, std::size_t length, std::uint8_t* output) {
    return Encode<WordScan>(input, length, output);
}

std::int64_t DecodeWords(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
                         std::size_t capacity) {
    return Decode<WordScan>(input, length, output, capacity);
}

} // namespace rle_detail
