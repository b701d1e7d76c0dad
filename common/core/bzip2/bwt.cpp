// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/bwt.h"

#include <divsufsort.h>

#include <algorithm>
#include <cstring>

namespace bzip2 {

std::int32_t LeastRotation(const std::uint8_t* in, std::int32_t n) {
    // Two candidate starts race; a mismatch after k equal bytes rules out the
    // larger one and the k starts after it. Linear time.
    std::int32_t i = 0, j = 1, k = 0;
    while (i < n && j < n && k < n) {
        std::int32_t ia = i + k, ib = j + k; // both below 2n
        std::uint8_t a = in[ia >= n ? ia - n : ia];
        std::uint8_t b = in[ib >= n ? ib - n : ib];
        if (a == b) {
            ++k;
            continue;
        }
        if (a > b) {
            i += k + 1;
        } else {
            j += k + 1;
        }
        if (i == j) {
            ++j;
        }
        k = 0;
    }
    return std::min(i, j);
}

std::int32_t BwtBuilder::Transform(const std::uint8_t* in, std::int32_t n, std::uint8_t* out) {
    std::int32_t shift = LeastRotation(in, n);
    m_rotated.resize(static_cast<std::size_t>(n));
    m_suffixes.resize(static_cast<std::size_t>(n));
    std::uint8_t* t = m_rotated.data();
    std::memcpy(t, in + shift, static_cast<std::size_t>(n - shift));
    std::memcpy(t + (n - shift), in, static_cast<std::size_t>(shift));

    std::int32_t* sa = m_suffixes.data();
    if (divsufsort(t, sa, n) != 0) {
        return -1;
    }
    // The original first byte sits at (n - shift) in the rotated block.
    std::int32_t origin = (n - shift) % n;
    std::int32_t originRow = -1;
    for (std::int32_t row = 0; row < n; ++row) {
        std::int32_t s = sa[row];
        if (s == origin) {
            originRow = row;
        }
        out[row] = t[s == 0 ? n - 1 : s - 1];
    }
    return originRow;
}

} // namespace bzip2
