// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC of bzip2 blocks: CRC-32 with the polynomial 0x04C11DB7 taken most
// significant bit first (not the reflected form of zlib), initial value and final
// inversion all ones. A running value starts at kCrcInit and is finished with
// CrcFinish.
namespace bzip2 {

constexpr std::uint32_t kCrcInit = 0xFFFFFFFFu;

std::uint32_t CrcUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t length);
// The same as CrcUpdate over `count` copies of `byte`.
std::uint32_t CrcUpdateRun(std::uint32_t crc, std::uint8_t byte, std::size_t count);
inline std::uint32_t CrcFinish(std::uint32_t crc) {
    return ~crc;
}

// Folds one block's CRC into the stream's combined CRC.
inline std::uint32_t CombineCrc(std::uint32_t combined, std::uint32_t blockCrc) {
    return ((combined << 1) | (combined >> 31)) ^ blockCrc;
}

} // namespace bzip2
