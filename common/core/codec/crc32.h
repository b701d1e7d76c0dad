// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The running CRC-32 of ISO 3309 / IEEE 802.3 (reflected polynomial 0xEDB88320,
// initial value 0xFFFFFFFF, final value complemented) that image files record
// over their uncompressed data. Over no bytes it is 0; over "123456789" it is
// 0xCBF43926.
class Crc32 {
public:
    void Reset() { m_value = 0; }
    void Update(const void* data, std::size_t length);
    // Continues as if the `length` bytes whose own CRC is `crc` had been given to
    // Update: blocks checksummed apart, on other threads, are joined in order.
    void Append(std::uint32_t crc, std::uint64_t length);
    // The CRC of every byte given since the last Reset.
    std::uint32_t Value() const { return m_value; }

    static std::uint32_t Of(const void* data, std::size_t length);

private:
    std::uint32_t m_value = 0;
};
