// SPDX-License-Identifier: GPL-3.0-or-later
// Reading single bzip2 streams of any writer on several cores, and failing
// cleanly on damaged ones.
#include "bzip2testing.h"

#include "core/bzip2/crc.h"
#include "core/bzip2/parallelreader.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace bzip2;

namespace {

bool IsPrefix(const Bytes& prefix, const Bytes& whole) {
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

std::uint64_t GetBits(const Bytes& data, std::uint64_t bit, int count) {
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i, ++bit)
        v = (v << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1);
    return v;
}

// The bit position of the end-of-stream marker, searched near the stream's end.
std::uint64_t EndMarkerBit(const Bytes& stream) {
    for (std::uint64_t bit = stream.size() * 8 - 80; bit + 80 + 7 >= stream.size() * 8; --bit)
        if (GetBits(stream, bit, 48) == 0x177245385090ull)
            return bit;
    return 0;
}

// One block whose header, as every writer must produce it, contains the block
// magic by chance: the magic starts 22 bits into the block CRC and runs on
// through the origin pointer (706866) into the map of used byte ranges
// (1001101011001...). The input is shaped to give exactly those fields.
Bytes InputWithMagicInBlockHeader() {
    // Byte ranges 0, 3, 4, 6, 8, 9 and 12 of sixteen values each, no others.
    const std::uint8_t smaller[] = {0x01, 0x33, 0x44, 0x66, 0x0E, 0x3C, 0x4A, 0x6F};
    const std::uint8_t larger[] = {0x81, 0x9A, 0xC5, 0x92, 0xCE, 0x88};
    Bytes input;
    input.push_back(0x80); // the block's first byte, the only 0x80: its row is the count of smaller bytes
    // No byte equals the one before it, so the first stage changes nothing.
    Bytes noise = RandomBytes(806866, 61);
    std::size_t last = 0;
    for (std::size_t i = 0; i < 706866; ++i) {
        last = (last + 1 + noise[i] % 7) % 8;
        input.push_back(smaller[last]);
    }
    for (std::size_t i = 0; i < 99990; ++i) {
        last = (last + 1 + noise[706866 + i] % 5) % 6;
        input.push_back(larger[last]);
    }
    // Ten last bytes: chosen so that the block CRC ends in the magic's first ten bits.
    std::uint32_t prefixCrc = CrcUpdate(kCrcInit, input.data(), input.size());
    for (std::uint32_t attempt = 0;; ++attempt) {
        std::uint8_t tail[10];
        std::uint32_t a = attempt;
        std::size_t previous = last;
        for (auto& t : tail) {
            previous = (previous + 1 + a % 5) % 6;
            t = larger[previous];
            a /= 5;
        }
        if (CrcFinish(CrcUpdate(prefixCrc, tail, sizeof tail)) % 1024 == 0x0C5) {
            input.insert(input.end(), tail, tail + sizeof tail);
            return input;
        }
    }
}

} // namespace

TEST(Bzip2ParallelReader, ReadsStreamsOfOtherWriters) {
    TempDir dir;
    Bytes text = TextBytes(2u << 20, 71);
    Bytes random = RandomBytes(1500000, 72);
    Bytes runs(10u << 20, 0);
    runs.insert(runs.end(), text.begin(), text.begin() + 100000);
    struct Case {
        const char* name;
        Bytes input;
        Bytes stream;
    };
    const std::vector<Case> cases = {
        {"bzip2 -9, text", text, ToolCompress(dir.Path(), text)},
        {"bzip2 -9, random", random, ToolCompress(dir.Path(), random)},
        {"bzip2 -9, long runs", runs, ToolCompress(dir.Path(), runs)},
        {"lbzip2 -9", text, ToolCompress(dir.Path(), text, "lbzip2 -9 -n2 -c")},
        {"libbz2 level 9", text, LibbzCompress(text, 9)},
        {"libbz2 level 1, many small blocks", text, LibbzCompress(text, 1)},
        {"libbz2, empty", {}, LibbzCompress({}, 9)},
        {"our writer", text, CompressParallel(text, 2, 12345)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.stream.empty());
        for (unsigned threads : {1u, 2u}) {
            ReadOutcome r = DecompressParallel(c.stream, threads);
            EXPECT_EQ(r.result, 0) << threads;
            EXPECT_TRUE(r.finished);
            EXPECT_TRUE(r.output == c.input) << threads;
        }
        // Odd piece sizes on both sides: magics straddle the source's pieces.
        ReadOutcome r = DecompressParallel(c.stream, 2, 777, 1000);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.output == c.input);
    }
}

TEST(Bzip2ParallelReader, MagicPatternInsideABlockIsNotABoundary) {
    Bytes input = InputWithMagicInBlockHeader();
    Bytes stream = LibbzCompress(input, 9);
    // The chance magic really is there, 22 bits into the CRC of the first block.
    ASSERT_EQ(GetBits(stream, 32, 48), 0x314159265359ull);
    ASSERT_EQ(GetBits(stream, 32 + 48 + 22, 48), 0x314159265359ull);
    for (unsigned threads : {1u, 2u}) {
        ReadOutcome r = DecompressParallel(stream, threads, 4096);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.output == input);
    }
}

TEST(Bzip2ParallelReader, StopsAtTheEndOfTheStream) {
    Bytes text = TextBytes(1u << 20, 81);
    Bytes stream = LibbzCompress(text, 9);
    Bytes followed = stream;
    const std::string trailer = "<FILEINFO>not compressed data</FILEINFO>";
    followed.insert(followed.end(), trailer.begin(), trailer.end());
    Bytes second = LibbzCompress(TextBytes(1000, 82), 9);
    followed.insert(followed.end(), second.begin(), second.end());
    ReadOutcome r = DecompressParallel(followed, 2);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.output == text);
}

// A request that takes exactly the last block's bytes already checks the end
// marker when it is there, as the library's reader does, so that the caller
// never counts the last bytes of a stream whose end is damaged. A marker cut
// short is left for the next request to report.
TEST(Bzip2ParallelReader, RequestEndingWithTheLastBlockChecksTheEndMarker) {
    const Bytes text = TextBytes(1200000, 85); // two blocks
    const Bytes stream = LibbzCompress(text, 9);
    const std::uint64_t end = EndMarkerBit(stream);
    ASSERT_NE(end, 0u);
    Bytes wrongCrc = stream;
    wrongCrc[(end + 48 + 9) / 8] ^= static_cast<std::uint8_t>(0x80 >> ((end + 48 + 9) % 8));
    Bytes wrongMagic = stream;
    wrongMagic[(end + 20) / 8] ^= static_cast<std::uint8_t>(0x80 >> ((end + 20) % 8));
    const Bytes cut(stream.begin(), stream.end() - 6);
    struct Case {
        const char* name;
        const Bytes& stream;
        int first;  // the request for exactly the data
        int second; // one more byte
    } cases[] = {
        {"whole", stream, ParallelReader::kOk, ParallelReader::kOk},
        {"combined CRC wrong", wrongCrc, ParallelReader::kCorrupt, ParallelReader::kCorrupt},
        {"end magic wrong", wrongMagic, ParallelReader::kCorrupt, ParallelReader::kCorrupt},
        {"end marker cut short", cut, ParallelReader::kOk, ParallelReader::kTruncated},
    };
    for (const Case& c : cases) {
        std::size_t offset = 0;
        ParallelReader reader(
            [&](std::uint8_t* buffer, std::size_t capacity) -> std::ptrdiff_t {
                std::size_t n = std::min(capacity, c.stream.size() - offset);
                std::memcpy(buffer, c.stream.data() + offset, n);
                offset += n;
                return static_cast<std::ptrdiff_t>(n);
            },
            {2, 2});
        Bytes out(text.size());
        std::size_t got = 0;
        EXPECT_EQ(reader.Read(out.data(), out.size(), &got), c.first) << c.name;
        EXPECT_EQ(reader.Finished(), c.first == ParallelReader::kOk && c.second == ParallelReader::kOk)
            << c.name;
        if (c.first == ParallelReader::kOk) {
            EXPECT_TRUE(out == text) << c.name;
        }
        std::uint8_t extra = 0;
        EXPECT_EQ(reader.Read(&extra, 1, &got), c.second) << c.name;
        EXPECT_EQ(got, 0u) << c.name;
    }
}

TEST(Bzip2ParallelReader, DamagedStreamsFailWithoutWrongBytes) {
    Bytes text = TextBytes(1u << 20, 91);
    const Bytes stream = LibbzCompress(text, 1); // about a dozen blocks

    // A flipped bit anywhere but in the final padding is found.
    for (std::size_t k = 1; k <= 24; ++k) {
        Bytes damaged = stream;
        std::uint64_t bit = 32 + (damaged.size() * 8 - 40) * k / 25;
        damaged[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        ReadOutcome r = DecompressParallel(damaged, 2, 1 << 20, 65536);
        EXPECT_LT(r.result, 0) << "bit " << bit;
        EXPECT_FALSE(r.finished);
        EXPECT_TRUE(IsPrefix(r.output, text)) << "bit " << bit;
        Bytes viaLibrary;
        EXPECT_FALSE(LibbzDecompress(damaged, viaLibrary)) << "bit " << bit << " is harmless: pick another";
    }

    // Cut short anywhere, it reports the truncation and delivers a true prefix.
    for (std::size_t length :
         {std::size_t(0), std::size_t(3), std::size_t(4), std::size_t(10), stream.size() / 3,
          stream.size() / 2, stream.size() - 11, stream.size() - 5, stream.size() - 1}) {
        Bytes cut(stream.begin(), stream.begin() + static_cast<long>(length));
        ReadOutcome r = DecompressParallel(cut, 2, 1 << 20, 65536);
        EXPECT_EQ(r.result, ParallelReader::kTruncated) << length;
        EXPECT_FALSE(r.finished);
        EXPECT_TRUE(IsPrefix(r.output, text)) << length;
    }

    // Every block right, the combined CRC wrong: the end is never reported.
    Bytes wrongCrc = stream;
    std::uint64_t end = EndMarkerBit(wrongCrc);
    ASSERT_NE(end, 0u);
    std::uint64_t crcBit = end + 48 + 5;
    wrongCrc[crcBit / 8] ^= static_cast<std::uint8_t>(0x80 >> (crcBit % 8));
    ReadOutcome r = DecompressParallel(wrongCrc, 2);
    EXPECT_EQ(r.result, ParallelReader::kCorrupt);
    EXPECT_FALSE(r.finished);

    for (const char* header : {"BZh0", "BZx9", "PK\x03\x04"}) {
        Bytes other = stream;
        std::memcpy(other.data(), header, 4);
        EXPECT_EQ(DecompressParallel(other, 2).result, ParallelReader::kNotBzip2) << header;
    }
}

TEST(Bzip2ParallelReader, DamagedTablesAndGarbageOnlyFail) {
    // The block header, symbol map, selectors and code lengths sit in the first
    // bytes of a block: flip each of their bits in turn. A few flips change
    // nothing that matters (a length of a table no group selects, turned from
    // "10" to "11"); then the bytes must be exactly right, as libbz2 finds too.
    Bytes text = TextBytes(60000, 95);
    const Bytes stream = LibbzCompress(text, 9);
    int failed = 0;
    for (std::uint64_t bit = 32; bit < 32 + 8 * 200 && bit / 8 < stream.size(); bit += 7) {
        Bytes damaged = stream;
        damaged[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        ReadOutcome r = DecompressParallel(damaged, 2);
        if (r.result < 0) {
            ++failed;
            EXPECT_TRUE(r.output.empty()) << "bit " << bit;
            continue;
        }
        EXPECT_TRUE(r.output == text) << "bit " << bit;
        Bytes viaLibrary;
        EXPECT_TRUE(LibbzDecompress(damaged, viaLibrary) && viaLibrary == text) << "bit " << bit;
    }
    EXPECT_GT(failed, 200); // of 229
    // A header and a block magic followed by noise.
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Bytes noise = RandomBytes(2000 + seed * 997, seed);
        const std::uint8_t start[] = {'B', 'Z', 'h', '9', 0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
        std::copy(std::begin(start), std::end(start), noise.begin());
        ReadOutcome r = DecompressParallel(noise, 2);
        EXPECT_LT(r.result, 0) << seed;
        EXPECT_TRUE(r.output.empty()) << seed;
    }
}

TEST(Bzip2ParallelReader, FailuresAreFinal) {
    Bytes text = TextBytes(3u << 20, 101);
    Bytes stream = LibbzCompress(text, 9);
    std::size_t offset = 0;
    ParallelReader reader(
        [&](std::uint8_t* buffer, std::size_t cap) -> std::ptrdiff_t {
            if (offset > stream.size() / 2)
                return -1; // the device fails halfway
            std::size_t n = std::min<std::size_t>(cap, 100000);
            n = std::min(n, stream.size() - offset);
            std::memcpy(buffer, stream.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        {2, 2});
    Bytes buffer(1 << 20);
    std::size_t got = 0;
    int result = 0;
    while (result == 0) {
        result = reader.Read(buffer.data(), buffer.size(), &got);
        ASSERT_TRUE(result != 0 || got == buffer.size());
    }
    EXPECT_EQ(result, ParallelReader::kSourceFailed);
    EXPECT_EQ(reader.Read(buffer.data(), buffer.size(), &got), ParallelReader::kSourceFailed);
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(reader.Finished());
}

TEST(Bzip2ParallelReader, EarlyCloseStopsCleanly) {
    Bytes stream = LibbzCompress(TextBytes(4u << 20, 111), 1);
    std::size_t offset = 0;
    ParallelReader reader(
        [&](std::uint8_t* buffer, std::size_t cap) -> std::ptrdiff_t {
            std::size_t n = std::min(cap, stream.size() - offset);
            std::memcpy(buffer, stream.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        {2, 4});
    Bytes buffer(1000);
    std::size_t got = 0;
    ASSERT_EQ(reader.Read(buffer.data(), buffer.size(), &got), 0);
    EXPECT_EQ(got, buffer.size());
    // The reader goes out of scope with blocks in flight.
}
