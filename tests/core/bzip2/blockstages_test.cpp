// SPDX-License-Identifier: GPL-3.0-or-later
// The stages inside one block: CRC, the first-stage run-length code and the
// transform over cyclic rotations.
#include "bzip2testing.h"

#include "core/bzip2/bwt.h"
#include "core/bzip2/crc.h"
#include "core/bzip2/rle1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

using namespace bzip2;

namespace {

// The transform the slow, obvious way: sort all rotations.
struct NaiveBwt {
    // last is the last column of the sorted rotations. rows keeps the sorted rotations so the
    // origin a real transform reports can be looked up.
    std::string last;
    std::vector<std::string> rows;
};
// For "banana" the sorted rows are abanan, anaban, ananab, banana, nabana, nanaba. That gives last
// = "nnbaaa", and the block itself sits in row 3.
NaiveBwt Naive(const std::string& s) {
    NaiveBwt r;
    for (std::size_t i = 0; i < s.size(); ++i)
        r.rows.push_back(s.substr(i) + s.substr(0, i));
    std::sort(r.rows.begin(), r.rows.end());
    for (const auto& row : r.rows)
        r.last.push_back(row.back());
    return r;
}

void ExpectBwtMatches(const std::string& s) {
    NaiveBwt expected = Naive(s);
    BwtBuilder bwt;
    // The output buffer has the input's length, one byte for each rotation.
    std::string last(s.size(), '\0');
    std::int32_t origin =
        bwt.Transform(reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<std::int32_t>(s.size()),
                      reinterpret_cast<std::uint8_t*>(last.data()));
    // A negative origin counts as failure, and the checks after it would be meaningless.
    ASSERT_GE(origin, 0) << s;
    EXPECT_EQ(last, expected.last) << s;
    // The origin row must hold the block itself: a decoder starts there.
    ASSERT_LT(static_cast<std::size_t>(origin), s.size());
    // For a periodic block, several rows equal the block, as with "abab" in rows 0 and 1. Any of
    // them passes, because the row's text is compared rather than its index.
    EXPECT_EQ(expected.rows[static_cast<std::size_t>(origin)], s) << s;
}

} // namespace

TEST(Bzip2Crc, MatchesTheStandardCheckValue) {
    const std::string check = "123456789";
    // CRC starts from kCrcInit and is only finished once, after all bytes.
    std::uint32_t crc =
        CrcUpdate(kCrcInit, reinterpret_cast<const std::uint8_t*>(check.data()), check.size());
    EXPECT_EQ(CrcFinish(crc), 0xFC891918u); // CRC-32/BZIP2
}

TEST(Bzip2Crc, RunEqualsTheExpandedBytes) {
    // Counts on either side of 64, and zero, must give the same CRC whether the run is hashed as a
    // count or byte by byte.
    for (std::size_t count : {0u, 1u, 7u, 63u, 64u, 65u, 1000u}) {
        Bytes run(count, 0xA5);
        EXPECT_EQ(CrcUpdateRun(0x12345678u, 0xA5, count), CrcUpdate(0x12345678u, run.data(), run.size()))
            << count;
    }
}

TEST(Bzip2Bwt, EveryShortBinaryStringSortsAsRotations) {
    // Periodic strings (abab, aaaa) are where suffix order and rotation order
    // differ; all strings up to 10 letters cover every such shape.
    for (int n = 1; n <= 10; ++n)
        for (int bits = 0; bits < (1 << n); ++bits) {
            std::string s;
            for (int i = 0; i < n; ++i)
                s.push_back((bits >> i) & 1 ? 'b' : 'a');
            ExpectBwtMatches(s);
            // Stops at the first failing string so one fault does not repeat for every later
            // string.
            if (HasFailure())
                return;
        }
}

TEST(Bzip2Bwt, PeriodicAndDegenerateBlocks) {
    const std::vector<std::string> cases = {
        "x",
        std::string(1000, 'z'),
        "abababababababababab",
        "babababababababababa",
        "abcabcabcabcabcab",
        std::string("\0\0\0\0\xfb", 5) + std::string("\0\0\0\0\xfb", 5) + std::string("\0\0\0\0\xfb", 5),
        "mississippi",
        "banana",
        "zyxzyxzyxzyxa",
    };
    for (const auto& s : cases)
        ExpectBwtMatches(s);
}

TEST(Bzip2Bwt, RandomSmallAlphabet) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Bytes r = RandomBytes(200 + seed * 7, seed);
        std::string s;
        for (auto b : r)
            s.push_back(static_cast<char>('a' + b % 3));
        ExpectBwtMatches(s);
    }
}

TEST(Bzip2Rle1, BlocksFillToCapacityAndExpandBack) {
    struct Case {
        const char* name;
        Bytes input;
    };
    Bytes mixed;
    // Runs of length 1 to 300. The byte is len*7 modulo 256, and neighbouring lengths give
    // different bytes, so adjacent runs never merge.
    for (int len = 1; len <= 300; ++len)
        mixed.insert(mixed.end(), static_cast<std::size_t>(len), static_cast<std::uint8_t>(len * 7));
    const std::vector<Case> cases = {
        {"runs of every length", mixed},
        {"no runs", NoRunBytes(5000, 3)},
        {"one long run", Bytes(100000, 0)},
        {"text", TextBytes(5000, 4)},
    };
    // Capacities of 20 and 101 force many blocks, so runs are split across block boundaries.
    for (const std::uint32_t capacity : {20u, 101u, 4096u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " capacity " + std::to_string(capacity));
            Rle1Encoder encoder(capacity);
            Bytes expanded, block;
            std::size_t pos = 0;
            while (pos < c.input.size()) {
                // Add returns how many input bytes it took. Each loop round closes one block,
                // until the whole input has been taken.
                pos += encoder.Add(c.input.data() + pos, c.input.size() - pos);
                // Full is read before Finish is called.
                bool full = encoder.Full();
                encoder.Finish(block);
                ASSERT_LE(block.size(), capacity);
                // A full block wastes at most the byte a new run would need.
                if (full) {
                    EXPECT_GE(block.size() + 1, capacity);
                }
                std::uint64_t size = 0;
                // Reports both the expanded length through size and the CRC of the expanded bytes.
                // Both are checked against the decoder's output.
                std::uint32_t crc = Rle1BlockCrc(block.data(), block.size(), &size);

                Rle1Decoder decoder;
                decoder.Reset(block.data(), block.size());
                // The ten spare bytes let a decoder that produces too much show up as got
                // differing from size.
                Bytes piece(size + 10);
                std::size_t got = 0;
                // Small output pieces exercise the decoder's resumable state.
                while (!decoder.Done())
                    got += decoder.Produce(piece.data() + got, std::min<std::size_t>(3, piece.size() - got));
                ASSERT_EQ(got, size);
                EXPECT_EQ(crc, CrcFinish(CrcUpdate(kCrcInit, piece.data(), got)));
                // Blocks decoded in order and joined must rebuild the input exactly.
                expanded.insert(expanded.end(), piece.begin(), piece.begin() + static_cast<long>(got));
            }
            EXPECT_EQ(expanded, c.input);
        }
    }
}
