// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace bzip2 {

// Huffman code lengths, at most `maxLength` bits, for `count` symbols with the
// given frequencies. Every symbol gets a code, also one that never occurs, since
// a bzip2 table must give each symbol of its alphabet a length of 1 to 20.
void MakeCodeLengths(const std::uint32_t* freq, int count, int maxLength, std::uint8_t* lengths);

// The canonical codes of bzip2 for the lengths: shorter codes first, among equal
// lengths in symbol order.
void AssignCodes(const std::uint8_t* lengths, int count, std::uint32_t* codes);

} // namespace bzip2
