// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/util/bytevector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Blocks of an RLE stream read ahead of the caller, so that several of them can
// be decoded at the same time: each block stands alone, and decoding is what
// costs time once the file is in memory.
struct RleAheadBlock {
    ByteVector encoded;       // the block's encoded bytes (its header removed)
    ByteVector decoded;       // its decoding, `capacity` bytes of room
    std::size_t capacity = 0; // the room it was decoded into
    std::int64_t length = -1; // decoded length, or -1 for a corrupt block
    std::uint64_t end = 0;    // file offset just past the block
    int failure = 0;          // reading the block failed: the result to report
    std::uint32_t failureCode = 0;
};

// Decodes every block of `blocks` that was read whole, each into its own room of
// `capacity` bytes, on up to `threads` threads (the calling one among them).
// Where the system gives no further thread, the rest is decoded on the calling
// thread; false only when room for a decoding could not be had.
bool DecodeAheadBlocks(std::vector<RleAheadBlock>& blocks, std::size_t capacity, unsigned threads);
