// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Facts of the standard bzip2 stream format that the parallel writer and reader
// share. A stream is "BZh" plus the block size digit, then bit-aligned blocks,
// each opened by kBlockMagic, then kEndMagic, the combined CRC and padding to a
// byte.
namespace bzip2 {

constexpr std::uint64_t kBlockMagic = 0x314159265359ull;
constexpr std::uint64_t kEndMagic = 0x177245385090ull;
constexpr int kMagicBits = 48;

// Level 9: a decoder accepts at most 900 000 bytes of run-length coded data per
// block. Writers stay 19 bytes below that, as the reference library does.
constexpr int kLevel = 9;
constexpr std::uint32_t kMaxBlockBytes = 100000u * kLevel;
constexpr std::uint32_t kMaxRle1Bytes = kMaxBlockBytes - 19;

constexpr int kMinGroups = 2;
constexpr int kMaxGroups = 6;
constexpr int kGroupSize = 50;
constexpr int kMaxAlphabet = 258;
constexpr int kMaxEncodeCodeLength = 17;
constexpr int kMaxDecodeCodeLength = 20;
constexpr int kMaxSelectors = 2 + (kMaxBlockBytes / kGroupSize);

constexpr std::uint16_t kRunA = 0;
constexpr std::uint16_t kRunB = 1;

} // namespace bzip2
