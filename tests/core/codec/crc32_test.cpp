// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Bit by bit, straight from the polynomial.
std::uint32_t BitwiseCrc32(const std::vector<std::uint8_t>& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so
            // the reflected polynomial is XORed in only after shifting out a 1 bit, without a
            // branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    // Starting from all ones and inverting at the end means empty input gives ~0xFFFFFFFF = 0,
    // which the empty-input checks below expect.
    return ~crc;
}

TEST(Crc32Test, CheckValueAndEmptyInput) {
    // 0xCBF43926 is the well-known CRC-32 check value for the nine ASCII digits.
    EXPECT_EQ(Crc32::Of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32::Of("", 0), 0u);
    Crc32 crc;
    EXPECT_EQ(crc.Value(), 0u);
}

TEST(Crc32Test, RunningValueOverPiecesEqualsTheWhole) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> data(100000);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(rng());
    }
    Crc32 crc;
    std::size_t at = 0;
    while (at < data.size()) {
        // Piece lengths run from 0 to 4999 and are clamped to what is left, so some updates get
        // zero bytes and the last piece ends exactly at the end of the data.
        std::size_t n = std::min<std::size_t>(rng() % 5000, data.size() - at);
        crc.Update(data.data() + at, n);
        at += n;
    }
    EXPECT_EQ(crc.Value(), BitwiseCrc32(data));
    // Reset must bring the running value back to its start state, or the digits would not give the
    // check value again.
    crc.Reset();
    crc.Update("123456789", 9);
    EXPECT_EQ(crc.Value(), 0xCBF43926u);
}

// Pieces checksummed apart and joined in order give the CRC of the whole, also
// with empty pieces, at the start and at the end.
TEST(Crc32Test, PiecesJoinedByTheirOwnChecksums) {
    std::mt19937 rng(5);
    std::vector<std::uint8_t> data(300000);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(rng());
    }
    // Each list holds the end offsets of the pieces before the last one: {} leaves one piece, 0
    // makes the first piece empty, repeated offsets make empty pieces in the middle, and 300000
    // makes the final piece empty.
    const std::vector<std::vector<std::size_t>> cuts = {
        {}, {0}, {1}, {299999}, {0, 0, 150000}, {65536, 131072, 196608, 262144}, {7, 100003, 100003, 300000},
    };
    for (const auto& at : cuts) {
        Crc32 joined;
        std::size_t from = 0;
        for (std::size_t to : at) {
            // Append takes a piece's own CRC and its length; the length is what lets the joined
            // value advance past that many bytes.
            joined.Append(Crc32::Of(data.data() + from, to - from), to - from);
            from = to;
        }
        joined.Append(Crc32::Of(data.data() + from, data.size() - from), data.size() - from);
        EXPECT_EQ(joined.Value(), BitwiseCrc32(data)) << at.size() << " cuts";
    }
    Crc32 afterUpdate;
    afterUpdate.Update("12345", 5);
    // Append also continues a value built by Update: "12345" then the CRC of "6789" must equal the
    // CRC of all nine digits.
    afterUpdate.Append(Crc32::Of("6789", 4), 4);
    EXPECT_EQ(afterUpdate.Value(), 0xCBF43926u);
}

} // namespace
