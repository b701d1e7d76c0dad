// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/magicscanner.h"

#include "core/bzip2/format.h"

namespace bzip2 {
namespace {

// Bytes 1 to 4 of the 8 bytes that hold a magic starting `shift` bits into byte 0.
std::uint32_t FilterKey(std::uint64_t magic, int shift) {
    return static_cast<std::uint32_t>((magic << (16 - shift)) >> 24);
}

std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

MagicScanner::MagicScanner() : m_filter(65536 / 64) {
    for (std::uint64_t magic : {kBlockMagic, kEndMagic}) {
        for (int shift = 0; shift < 8; ++shift) {
            std::uint32_t h = Hash(FilterKey(magic, shift));
            m_filter[h / 64] |= std::uint64_t(1) << (h % 64);
        }
    }
}

void MagicScanner::Scan(const std::uint8_t* data, std::size_t size, std::size_t from, std::size_t to,
                        std::uint64_t baseBit, std::vector<MagicHit>& hits) const {
    const std::uint64_t* filter = m_filter.data();
    for (std::size_t p = from; p < to && p + 7 <= size; ++p) {
        std::uint32_t h = Hash(LoadBigEndian32(data + p + 1));
        if (!(filter[h / 64] & (std::uint64_t(1) << (h % 64)))) {
            continue;
        }
        // Seven bytes hold a magic at any of the eight shifts; the eighth byte of
        // the window only feeds bits below the magic.
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i) {
            w = (w << 8) | (p + i < size ? data[p + i] : 0);
        }
        for (int shift = 0; shift < 8; ++shift) {
            std::uint64_t v = (w >> (16 - shift)) & 0xFFFFFFFFFFFFull;
            if (v == kBlockMagic || v == kEndMagic) {
                hits.push_back({baseBit + p * 8 + static_cast<std::uint64_t>(shift), v == kEndMagic});
            }
        }
    }
}

} // namespace bzip2
