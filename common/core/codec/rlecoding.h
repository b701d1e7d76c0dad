// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The run-length code of RLE data regions, one block at a time.
//
// Encoding walks the block from its first byte. Where a byte X is followed by an
// equal byte, X X is written, then one count byte C (0 to 255): how many further
// bytes, from the third on, equal X (stopping at the block's end or at 255); the
// walk goes on after those C bytes, so one triple stands for C + 2 copies of X.
// Every other byte is written unchanged. Decoding reverses it: two equal bytes in
// a row are always followed by their count.
//
// Both directions find the next pair of equal neighbours many bytes at a time and
// copy the literal stretches in between whole; the bytes produced are exactly
// those of the byte-by-byte rule above.

// Largest encoded size of `length` bytes: a pair followed by a different byte
// costs three bytes for two.
constexpr std::size_t RleMaxEncodedSize(std::size_t length) {
    return length + length / 2;
}

// Room RleEncode needs in its output: it stores whole words and may write a few
// bytes past the encoded length (never past this bound).
constexpr std::size_t RleEncodeBound(std::size_t length) {
    return RleMaxEncodedSize(length) + 64;
}

// Encodes `length` bytes into `output`, which must hold RleEncodeBound(length)
// bytes. Returns the encoded length.
std::size_t RleEncode(const std::uint8_t* input, std::size_t length, std::uint8_t* output);

// Decodes one block into `output` of `capacity` bytes, writing nothing outside it.
// Returns the decoded length, or -1 when the block is corrupt: it ends inside a
// triple, or it decodes to more than `capacity` bytes.
std::int64_t RleDecode(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
                       std::size_t capacity);

namespace rle_detail {
// The most further copies one count byte can hold.
constexpr std::size_t kMaxCount = 255;
// How many of p[0, limit) equal x before the first that does not, found with
// the widest scanner this build has.
std::size_t CountRun(const std::uint8_t* p, std::uint8_t x, std::size_t limit);
// The encoder with 16-byte vectors only, which RleEncode uses where the
// processor cannot pack bytes by a mask.
std::size_t EncodeVector128(const std::uint8_t* input, std::size_t length, std::uint8_t* output);
// The same with 8-byte words only, for machines without vector instructions
// (compiled everywhere so that the tests cover it).
std::size_t EncodeWords(const std::uint8_t* input, std::size_t length, std::uint8_t* output);
std::int64_t DecodeWords(const std::uint8_t* input, std::size_t length, std::uint8_t* output,
                         std::size_t capacity);
} // namespace rle_detail
