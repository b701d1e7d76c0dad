// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rle.h"

#include "core/util/bytes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets its own temporary directory with a data.ifc path inside it.
class RleCodecTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("data.ifc");

    // Writes the blocks as one stream after `prefix` bytes of other content.
    void WriteStream(const std::vector<Bytes>& blocks, std::size_t prefix = 0) {
        // The prefix bytes of 0x11 let a test see that writing starts at SetPosition(prefix) and
        // leaves earlier content in place.
        WriteWholeFile(path, Bytes(prefix, 0x11));
        CRLE rle;
        ASSERT_EQ(rle.Open(path, CCompression::kCodecWrite), 0) << rle.Error().Text;
        ASSERT_EQ(rle.SetPosition(prefix), 0);
        for (const Bytes& b : blocks) {
            ASSERT_EQ(rle.Write(b.data(), b.size()), 0) << rle.Error().Text;
        }
        ASSERT_EQ(rle.Close(), 0) << rle.Error().Text;
    }

    // Replaces the first %s with the path; a format without %s would make find return npos and
    // replace throw std::out_of_range.
    std::string Message(const char* format) {
        std::string text = format;
        return text.replace(text.find("%s"), 2, path);
    }
};

TEST_F(RleCodecTest, BlocksAreFramedWithOneAndTheEncodedLength) {
    // Each Write call becomes one block, framed by a little-endian 32-bit 1 and the little-endian
    // encoded length: 41 41 41 42 encodes to 41 41 01 42 (4 bytes), the empty block has length 0
    // and no body, and 41 42 stays 2 bytes.
    WriteStream({{0x41, 0x41, 0x41, 0x42}, {}, {0x41, 0x42}}, 3);
    Bytes expected = {0x11, 0x11, 0x11,                                     // what was there before
                      1,    0,    0,    0, 4, 0, 0, 0, 0x41, 0x41, 1, 0x42, // first block
                      1,    0,    0,    0, 0, 0, 0, 0,                      // an empty block
                      1,    0,    0,    0, 2, 0, 0, 0, 0x41, 0x42};
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST_F(RleCodecTest, ReadsEachBlockWithAnyLargeEnoughCapacity) {
    std::mt19937 rng(5);
    std::vector<Bytes> blocks;
    // Symbols 0 to 2 give many short runs, and the sizes include an empty block.
    for (std::size_t size : {4096u, 4096u, 100u, 0u, 7u}) {
        Bytes b(size);
        for (auto& x : b) {
            x = static_cast<std::uint8_t>(rng() % 3);
        }
        blocks.push_back(b);
    }
    WriteStream(blocks, 512);
    // Capacity exactly equal to the largest block and one well above it must both read every
    // block.
    for (std::size_t capacity : {4096u, 10000u}) {
        CRLE rle;
        ASSERT_EQ(rle.Open(path, CCompression::kCodecRead), 0);
        ASSERT_EQ(rle.SetPosition(512), 0);
        for (const Bytes& b : blocks) {
            Bytes out(capacity);
            // Presetting got to 99 shows that Read really stores the size.
            std::size_t got = 99;
            ASSERT_EQ(rle.Read(out.data(), out.size(), got), 0) << rle.Error().Text;
            ASSERT_EQ(got, b.size());
            out.resize(got);
            EXPECT_EQ(out, b);
        }
        // With the limit at the end of the file and every block read, CheckEnd finds nothing left
        // over.
        rle.SetReadLimit(ReadWholeFile(path).size());
        EXPECT_EQ(rle.CheckEnd(), 0);
        EXPECT_EQ(rle.Close(), 0);
    }
}

// Damages a stream of one 4096-byte block of pattern data and reads it with a
// capacity of 4096.
struct DamageCase {
    const char* what;
    void (*damage)(Bytes& file);
};

// In the file, bytes 0-3 hold the 1, bytes 4-7 the length, and the body starts at byte 8; 8193 is
// one more than twice the capacity of 4096.
const DamageCase kDamage[] = {
    {"length above twice the capacity", [](Bytes& f) { PutLe32(f.data() + 4, 8193); }},
    {"length far beyond the file", [](Bytes& f) { PutLe32(f.data() + 4, 0xFFFFFFFF); }},
    {"body cut short", [](Bytes& f) { f.resize(f.size() - 1); }},
    {"header cut short", [](Bytes& f) { f.resize(5); }},
    {"no block at all", [](Bytes& f) { f.clear(); }},
    {"decodes past the capacity", [](Bytes& f) { f[8 + 2] = 0xFF; }},
    {"ends inside a triple",
     [](Bytes& f) {
         // A length of 2 with the file cut to 10 bytes leaves a body of one pair of equal bytes
         // with no count byte after it.
         PutLe32(f.data() + 4, 2);
         f.resize(10);
     }},
};

TEST_F(RleCodecTest, CorruptBlocksFailWithTheDecompressMessage) {
    Bytes block(4096);
    for (std::size_t i = 0; i < block.size(); ++i) {
        // For example, 0 0 0 1 1 1 encodes to 0 0 1 1 1 1; byte 10 of the file is the first count,
        // so setting it to 0xFF turns the first three zeros into 257 and the total exceeds 4096.
        block[i] = static_cast<std::uint8_t>(i / 3); // triples of equal bytes: X X 1
    }
    for (const DamageCase& c : kDamage) {
        WriteStream({block});
        Bytes file = ReadWholeFile(path);
        c.damage(file);
        WriteWholeFile(path, file);
        CRLE rle;
        ASSERT_EQ(rle.Open(path, CCompression::kCodecRead), 0);
        // Read is given only 4096 bytes; the 64 extra bytes of 0xCC reveal any write past that
        // capacity.
        Bytes out(4096 + 64, 0xCC);
        std::size_t got = 99;
        EXPECT_LT(rle.Read(out.data(), 4096, got), 0) << c.what;
        // A failed read must also report zero bytes, not a partial count.
        EXPECT_EQ(got, 0u) << c.what;
        EXPECT_EQ(rle.Error().Text, Message("Failed to decompress data from %s.")) << c.what;
        for (std::size_t k = 4096; k < out.size(); ++k) {
            ASSERT_EQ(out[k], 0xCC) << c.what << ": wrote past the capacity";
        }
        EXPECT_EQ(rle.Close(), 0);
    }
}

TEST_F(RleCodecTest, ReadingStopsAtTheReadLimit) {
    Bytes block(1000, 3);
    WriteStream({block, block});
    // Both blocks are equal and frame to the same size, so half the file is exactly where the
    // first block ends.
    std::uint64_t firstEnd = ReadWholeFile(path).size() / 2;
    CRLE rle;
    ASSERT_EQ(rle.Open(path, CCompression::kCodecRead), 0);
    rle.SetReadLimit(firstEnd);
    Bytes out(1000);
    std::size_t got = 0;
    ASSERT_EQ(rle.Read(out.data(), out.size(), got), 0);
    EXPECT_EQ(got, 1000u);
    EXPECT_EQ(rle.CheckEnd(), 0);
    // A second read beyond the limit fails with the decompress message.
    EXPECT_LT(rle.Read(out.data(), out.size(), got), 0);
    EXPECT_EQ(rle.Error().Text, Message("Failed to decompress data from %s."));

    // With the limit at the file's end the second block is left over.
    CRLE again;
    ASSERT_EQ(again.Open(path, CCompression::kCodecRead), 0);
    again.SetReadLimit(2 * firstEnd);
    ASSERT_EQ(again.Read(out.data(), out.size(), got), 0);
    // CheckEnd fails because the second block lies unread before the limit.
    EXPECT_LT(again.CheckEnd(), 0);
}

TEST_F(RleCodecTest, OpenFailuresAndClosingUnopened) {
    CRLE rle;
    // Closing a codec that was never opened succeeds.
    EXPECT_EQ(rle.Close(), 0);
    EXPECT_STREQ(rle.GetName(), "RLE");
    EXPECT_EQ(rle.Level(), 1);
    // Asking for read and write together is refused with its own message.
    EXPECT_LT(rle.Open(path, CCompression::kCodecRead | CCompression::kCodecWrite), 0);
    EXPECT_EQ(rle.Error().Text, Message("Failed to open %s in both read and write mode."));
    // No stream was written in this test, so the file does not exist and the error code is ENOENT;
    // the text starts with the message and a blank line, with more after it.
    EXPECT_LT(rle.Open(path, CCompression::kCodecRead), 0);
    EXPECT_EQ(rle.Error().Code, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(rle.Error().Text.rfind(Message("Failed to open read file stream for %s.") + "\n\n", 0), 0u);
    // The missing directory makes opening for writing fail as well.
    path = dir.File("missing/data.ifc");
    EXPECT_LT(rle.Open(path, CCompression::kCodecWrite), 0);
    EXPECT_EQ(rle.Error().Text.rfind(Message("Failed to open write file stream for %s."), 0), 0u);
    EXPECT_EQ(rle.Close(), 0);
}

TEST_F(RleCodecTest, WriteRefusedWhenOpenForReading) {
    WriteStream({{1, 2, 3}});
    CRLE rle;
    ASSERT_EQ(rle.Open(path, CCompression::kCodecRead), 0);
    Bytes b(10);
    // A codec opened for reading refuses to write and reports the compress message.
    EXPECT_LT(rle.Write(b.data(), b.size()), 0);
    EXPECT_EQ(rle.Error().Text, Message("Failed to compress data to %s."));
}

} // namespace
