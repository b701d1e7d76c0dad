// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rlecompress.h"

#include "core/codec/rlecoding.h"

#include <algorithm>
#include <bit>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define DRAVELON_BYTE_COMPRESS                                                                               \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt")))

constexpr std::size_t kWindow = 32;

// A window of 32 input bytes is encoded without a branch per run. With E bit p
// set where byte p equals byte p + 1, every stretch of equal bytes that ends
// inside the window becomes its first two bytes and a count: the bytes from the
// third on are dropped (a byte is dropped when the two before it are its
// copies), and a count byte is inserted after the second. The kept bytes are
// packed with one compress; one expand spreads them over the output so that a
// gap is left after each run's second byte; a second expand puts the counts
// into the gaps. A stretch that reaches the window's end may run on for up to
// 255 copies and may have to be cut there: it is counted in memory and
// the next window starts after it, so every window begins with no run open.
DRAVELON_BYTE_COMPRESS bool RleEncodeByteCompress(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                                  std::size_t& iOut, std::size_t& oOut) {
    static const bool supported = __builtin_cpu_supports("avx512vbmi2") &&
                                  __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                                  __builtin_cpu_supports("bmi2");
    if (!supported) {
        return false;
    }
    const __m256i positions = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                               18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    std::size_t i = iOut;
    std::size_t o = oOut;
    while (i + kWindow + 1 <= n) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 1));
        std::uint32_t equal = _mm256_cmpeq_epi8_mask(a, b);
        std::size_t length = kWindow;
        if (equal >> 31 != 0) {
            // The last stretch runs on past the window: leave it for the count
            // below. Everything before it ends inside the window.
            length = kWindow - static_cast<std::size_t>(std::countl_one(equal));
            equal &= static_cast<std::uint32_t>((std::uint64_t{1} << length) - 1);
        }
        const std::uint32_t all = static_cast<std::uint32_t>((std::uint64_t{1} << length) - 1);
        const std::uint32_t starts = equal & ~(equal << 1);
        const std::uint32_t ends = equal & ~(equal >> 1);
        const std::uint32_t kept = ~((equal << 1) & (equal << 2)) & all;
        const std::uint64_t dataSlots = _pdep_u64(kept, 0x5555555555555555ull);
        const std::uint64_t usedSlots = dataSlots | _pdep_u64(starts << 1, 0xAAAAAAAAAAAAAAAAull);
        const std::uint64_t data = _pext_u64(dataSlots, usedSlots);
        const auto produced = static_cast<std::size_t>(std::popcount(usedSlots));
        const std::uint64_t gaps = ~data & ((std::uint64_t{1} << produced) - 1);

        const __m256i packed = _mm256_maskz_compress_epi8(kept, a);
        const __m256i counts = _mm256_sub_epi8(_mm256_maskz_compress_epi8(ends, positions),
                                               _mm256_maskz_compress_epi8(starts, positions));
        __m512i result = _mm512_maskz_expand_epi8(data, _mm512_castsi256_si512(packed));
        result = _mm512_mask_expand_epi8(result, gaps, _mm512_castsi256_si512(counts));
        // A whole 64-byte store, not one masked to the bytes produced: masked
        // stores into memory not yet in the cache are much slower. The bytes past
        // the produced ones are overwritten next or lie within the slack that
        // RleEncodeBound leaves: o never exceeds the final encoded length.
        _mm512_storeu_si512(out + o, result);
        o += produced;
        i += length;
        if (length < kWindow) {
            const std::uint8_t x = in[i];
            const std::size_t j = i + 2;
            const std::size_t count = rle_detail::CountRun(in + j, x, std::min(n - j, rle_detail::kMaxCount));
            out[o] = x;
            out[o + 1] = x;
            out[o + 2] = static_cast<std::uint8_t>(count);
            o += 3;
            i = j + count;
        }
    }
    iOut = i;
    oOut = o;
    return true;
}

#else

bool RleEncodeByteCompress(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t&, std::size_t&) {
    return false;
}

#endif
