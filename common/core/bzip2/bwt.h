// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace bzip2 {

// The Burrows-Wheeler transform as bzip2 defines it: the last column of the
// sorted cyclic rotations of a block, and the origin pointer (the row of the
// rotation that starts at the block's first byte).
//
// Rotations and suffixes sort differently where one suffix is a prefix of
// another. A suffix sorter still gives the rotation order when the block is first
// rotated to its least rotation: the suffixes of such a word (a power of a Lyndon
// word) are ordered exactly as its rotations, identical rotations of a periodic
// block being adjacent, where their order does not change the output.
class BwtBuilder {
public:
    // Writes the transform of in[0..n) to out[0..n) (n >= 1); returns the origin
    // pointer, or -1 when the suffix sorter fails.
    std::int32_t Transform(const std::uint8_t* in, std::int32_t n, std::uint8_t* out);

private:
    std::vector<std::uint8_t> m_rotated;
    std::vector<std::int32_t> m_suffixes;
};

// The index of the lexicographically least rotation of in[0..n).
std::int32_t LeastRotation(const std::uint8_t* in, std::int32_t n);

} // namespace bzip2
