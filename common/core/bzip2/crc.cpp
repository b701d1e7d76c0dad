// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/crc.h"

#include <array>
#include <cstring>

namespace bzip2 {
namespace {

// Slicing by eight: table k advances a byte that is followed by k more bytes.
struct CrcTables {
    // Table k holds, for each byte value, its effect on the register after k further zero bytes
    // have passed, so eight lookups together advance the register by eight bytes at once.
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    constexpr CrcTables() {
        for (std::uint32_t b = 0; b < 256; ++b) {
            // The byte enters at the top of the register because this CRC is taken most
            // significant bit first.
            std::uint32_t c = b << 24;
            for (int i = 0; i < 8; ++i) {
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            }
            t[0][b] = c;
        }
        for (int k = 1; k < 8; ++k) {
            for (std::uint32_t b = 0; b < 256; ++b) {
                // Advancing by one more zero byte shifts out the top byte and reduces it through
                // table 0.
                t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
            }
        }
    }
};

constexpr CrcTables kTables;

inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

std::uint32_t CrcUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
    const auto& t = kTables.t;
    while (length >= 8) {
        // The first four data bytes line up with the register's bytes, most significant first, so
        // they are folded in together; the remaining four are looked up directly.
        std::uint32_t a = crc ^ LoadBigEndian32(data);
        crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^
              t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
        data += 8;
        length -= 8;
    }
    // Fewer than eight bytes remain here and are advanced one at a time.
    while (length-- > 0) {
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *data++];
    }
    return crc;
}

std::uint32_t CrcUpdateRun(std::uint32_t crc, std::uint8_t byte, std::size_t count) {
    std::uint8_t run[64];
    std::memset(run, byte, sizeof run);
    while (count >= sizeof run) {
        crc = CrcUpdate(crc, run, sizeof run);
        count -= sizeof run;
    }
    // The remainder, possibly zero bytes, which leaves the register unchanged.
    return CrcUpdate(crc, run, count);
}

} // namespace bzip2
