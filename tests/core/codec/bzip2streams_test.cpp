// SPDX-License-Identifier: GPL-3.0-or-later
// The bzip2 codec's streams against other bzip2 programs: what it writes (with
// the block-parallel compressor of the main program and with the library's) is
// read by the bzip2 tool and by a single-threaded libbz2 to exactly the input,
// and what they write it reads, including the randomised blocks of bzip2 0.9.0.
#include "../bzip2/bzip2testing.h"
#include "core/bzip2/parallelcompressor.h"
#include "core/bzip2/paralleldecompressor.h"
#include "core/codec/bzip2.h"
#include "support/compressorscope.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace {

// Runs of zeros, noise and text, over several bzip2 blocks.
Bytes MixedData(std::size_t size, std::uint64_t seed) {
    Bytes data = TextBytes(size, seed);
    const Bytes noise = RandomBytes(size, seed + 1);
    for (std::size_t at = 0; at < size; at += 3 * 131072) {
        std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(at), std::min<std::size_t>(131072, size - at),
                    0);
        for (std::size_t i = at + 131072; i < std::min(at + 2 * 131072, size); ++i) {
            data[i] = noise[i];
        }
    }
    return data;
}

// Writes `data` into a fresh file through the codec, `block` bytes a call.
int WriteThroughCodec(const std::string& path, const Bytes& data, std::size_t block, int level,
                      CErrorInfo& error) {
    WriteWholeFile(path, Bytes());
    CBZip2 bz;
    bz.SetLevel(level);
    int rc = bz.Open(path, CCompression::kCodecWrite);
    for (std::size_t at = 0; rc == 0 && at < data.size(); at += block) {
        rc = bz.Write(data.data() + at, std::min(block, data.size() - at));
    }
    if (rc == 0) {
        rc = bz.Close();
    }
    error = bz.Error();
    bz.Close();
    return rc;
}

// Reads a whole stream file through the codec with `threads` readers, `block`
// bytes a request, and confirms its end.
int ReadThroughCodec(const std::string& path, Bytes& out, std::size_t block, unsigned threads,
                     CErrorInfo& error) {
    CBZip2 bz;
    bz.SetThreads(threads);
    int rc = bz.Open(path, CCompression::kCodecRead);
    Bytes buffer(block);
    while (rc == 0) {
        std::size_t got = 0;
        rc = bz.Read(buffer.data(), buffer.size(), got);
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        if (rc == 0 && got < block) {
            rc = bz.CheckEnd();
            break;
        }
    }
    error = bz.Error();
    bz.Close();
    return rc;
}

struct Writer {
    const char* name;
    Bzip2CompressorFactory factory;
};

class Bzip2CodecWriting : public testing::TestWithParam<Writer> {
protected:
    TempDir dir;
    std::string path = dir.File("data.ifc");
    CompressorScope scope{GetParam().factory};
    CErrorInfo error;
};

TEST_P(Bzip2CodecWriting, ToolAndLibraryReadTheStream) {
    const Bytes data = MixedData(2'700'000, 5); // four level-9 blocks
    for (std::size_t block : {std::size_t{9216}, std::size_t{1} << 20, data.size()}) {
        ASSERT_EQ(WriteThroughCodec(path, data, block, 9, error), 0) << error.Text;
        const Bytes stream = ReadWholeFile(path);
        ASSERT_GE(stream.size(), 4u);
        EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "BZh9");
        Bytes tool, library;
        ASSERT_TRUE(ToolDecompress(dir.Path(), stream, tool)) << "block " << block;
        EXPECT_TRUE(tool == data) << "block " << block;
        ASSERT_TRUE(LibbzDecompress(stream, library)) << "block " << block;
        EXPECT_TRUE(library == data) << "block " << block;
    }
}

// The level sets the block size the header announces and the blocks keep to; a
// decoder with a level-1 buffer would fail on a larger block.
TEST_P(Bzip2CodecWriting, LevelSetsTheBlockSize) {
    const Bytes data = NoRunBytes(450'000, 8);
    ASSERT_EQ(WriteThroughCodec(path, data, 65536, 1, error), 0) << error.Text;
    const Bytes stream = ReadWholeFile(path);
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "BZh1");
    EXPECT_EQ(ToolBlockCount(dir.Path(), stream), 5); // 99 981 bytes a block
    Bytes back;
    ASSERT_TRUE(LibbzDecompress(stream, back));
    EXPECT_TRUE(back == data);
}

TEST_P(Bzip2CodecWriting, FullDiskIsACompressionFailureWithTheSystemsReason) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "/dev/full is not available";
    }
    const Bytes data = MixedData(3'000'000, 6);
    EXPECT_LT(WriteThroughCodec("/dev/full", data, 1 << 20, 9, error), 0);
    EXPECT_TRUE(error.Text.rfind("Failed to compress data to /dev/full.", 0) == 0 ||
                error.Text.rfind("Failed to close compressed write file stream for /dev/full.", 0) == 0)
        << error.Text;
    EXPECT_EQ(error.Code, static_cast<std::uint32_t>(ENOSPC));
}

INSTANTIATE_TEST_SUITE_P(Compressors, Bzip2CodecWriting,
                         testing::Values(Writer{"Parallel", &MakeParallelBzip2Compressor},
                                         Writer{"Library", &MakeLibraryBzip2Compressor}),
                         [](const testing::TestParamInfo<Writer>& info) { return info.param.name; });

// The library's compressor writes what the codec wrote before it compressed in
// parallel, byte for byte the bzip2 tool's own stream: the stream of image files
// made by earlier versions (and the stub's, which links no parallel writer).
TEST(Bzip2CodecStreams, LibraryCompressorWritesTheToolsStream) {
    TempDir dir;
    CompressorScope scope(&MakeLibraryBzip2Compressor);
    const Bytes data = MixedData(1'900'000, 7);
    const Bytes tool = ToolCompress(dir.Path(), data, "bzip2 -9c");
    ASSERT_FALSE(tool.empty());
    CErrorInfo error;
    for (std::size_t block : {std::size_t{9216}, std::size_t{1} << 20}) {
        ASSERT_EQ(WriteThroughCodec(dir.File("old.ifc"), data, block, 9, error), 0) << error.Text;
        EXPECT_TRUE(ReadWholeFile(dir.File("old.ifc")) == tool) << "block " << block;
    }
}

// Streams of other writers, in several blocks, decode in parallel to exactly
// their input, with one reading thread or several, in requests of any size.
TEST(Bzip2CodecStreams, ReadsOtherWritersStreams) {
    TempDir dir;
    const Bytes data = MixedData(3'200'000, 9);
    struct Case {
        const char* name;
        Bytes stream;
    };
    std::vector<Case> cases = {
        {"bzip2 -9", ToolCompress(dir.Path(), data, "bzip2 -9c")},
        {"bzip2 -1", ToolCompress(dir.Path(), data, "bzip2 -1c")},
        {"libbz2 level 5", LibbzCompress(data, 5)},
    };
    if (std::system("lbzip2 --version > /dev/null 2>&1") == 0) {
        cases.push_back({"lbzip2 -9 -n2", ToolCompress(dir.Path(), data, "lbzip2 -9 -n2 -c")});
    }
    const std::string path = dir.File("other.ifc");
    for (const Case& c : cases) {
        ASSERT_FALSE(c.stream.empty()) << c.name;
        WriteWholeFile(path, c.stream);
        for (unsigned threads : {1u, 3u}) {
            for (std::size_t block : {std::size_t{65536}, std::size_t{1} << 20}) {
                Bytes back;
                CErrorInfo error;
                EXPECT_EQ(ReadThroughCodec(path, back, block, threads, error), 0)
                    << c.name << ": " << error.Text;
                EXPECT_TRUE(back == data) << c.name << ", " << threads << " threads, requests of " << block;
            }
        }
    }
}

// ---- The installed reader ----------------------------------------------------

// Readers that count how often the codec made one, around the two real ones.
std::atomic<int> g_made{0};
std::unique_ptr<Bzip2Decompressor> CountedLibrary(Bzip2Decompressor::Source source, unsigned threads) {
    ++g_made;
    return MakeLibraryBzip2Decompressor(std::move(source), threads);
}
std::unique_ptr<Bzip2Decompressor> CountedParallel(Bzip2Decompressor::Source source, unsigned threads) {
    ++g_made;
    return MakeParallelBzip2Decompressor(std::move(source), threads);
}

// The codec reads through whichever reader is installed, and both give the
// same bytes and the same verdicts on whole, cut and damaged streams.
TEST(Bzip2CodecStreams, ReadsThroughTheInstalledReader) {
    TempDir dir;
    const Bytes data = MixedData(2'000'000, 11);
    const Bytes stream = LibbzCompress(data, 9);
    Bytes cut(stream.begin(), stream.end() - 100);
    Bytes damaged = stream;
    damaged[stream.size() / 2] ^= 0x10;
    struct Reader {
        const char* name;
        Bzip2DecompressorFactory factory;
    };
    for (const Reader& reader : {Reader{"library", &CountedLibrary}, Reader{"parallel", &CountedParallel}}) {
        DecompressorScope scope(reader.factory);
        struct Case {
            const char* name;
            const Bytes& file;
            bool whole;
        };
        for (const Case& c :
             {Case{"whole", stream, true}, Case{"cut", cut, false}, Case{"damaged", damaged, false}}) {
            const std::string path = dir.File("stream.ifc");
            WriteWholeFile(path, c.file);
            g_made = 0;
            Bytes back;
            CErrorInfo error;
            const int rc = ReadThroughCodec(path, back, 65536, 2, error);
            EXPECT_EQ(g_made, 1) << reader.name << ", " << c.name;
            if (c.whole) {
                EXPECT_EQ(rc, 0) << reader.name << ": " << error.Text;
                EXPECT_TRUE(back == data) << reader.name;
            } else {
                EXPECT_LT(rc, 0) << reader.name << ", " << c.name;
                EXPECT_EQ(error.Text, "Failed to decompress data from " + path + ".")
                    << reader.name << ", " << c.name;
                EXPECT_LT(back.size(), data.size()) << reader.name << ", " << c.name;
            }
        }
    }
}

// ---- Randomised blocks -----------------------------------------------------
//
// bzip2 0.9.0 wrote a block "randomised" when sorting it took too long: it
// flipped the lowest bit of chosen bytes before the transform and set a flag,
// and decoders flip them back. The chosen positions come from the format's
// table of gaps: its first entries, 619 and 720, put the first flips at bytes
// 617 and 1337 of a block (the third is 127 bytes further). A randomised block is made here from a plain
// one of the flipped bytes: the flag set and the checksums replaced by those of
// the unflipped bytes. libbz2 judges the result.

std::uint64_t GetBits(const Bytes& bytes, std::uint64_t bit, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i, ++bit) {
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return value;
}

void SetBits(Bytes& bytes, std::uint64_t bit, int count, std::uint64_t value) {
    for (int i = count - 1; i >= 0; --i, ++bit) {
        const auto mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        bytes[bit / 8] =
            static_cast<std::uint8_t>(((value >> i) & 1u) ? bytes[bit / 8] | mask : bytes[bit / 8] & ~mask);
    }
}

// The bit positions of a 48-bit magic, in order.
std::vector<std::uint64_t> FindMagic(const Bytes& stream, std::uint64_t magic) {
    std::vector<std::uint64_t> hits;
    for (std::uint64_t bit = 32; bit + 48 <= stream.size() * 8; ++bit) {
        if (GetBits(stream, bit, 48) == magic) {
            hits.push_back(bit);
        }
    }
    return hits;
}

constexpr std::uint64_t kBlockMagic = 0x314159265359ull;
constexpr std::uint64_t kEndMagic = 0x177245385090ull;

// Bytes without runs of four, whose randomised bytes also
// make none: neighbours always differ, so a flip leaves at most three in a row.
Bytes AlternatingBytes(std::size_t n, std::uint64_t seed) {
    Bytes out = RandomBytes(n, seed);
    for (std::size_t i = 1; i < n; ++i) {
        if (out[i] == out[i - 1]) {
            out[i] = static_cast<std::uint8_t>(out[i] + 1);
        }
    }
    return out;
}

Bytes Flipped(Bytes bytes) {
    for (std::size_t at : {std::size_t{617}, std::size_t{1337}}) {
        if (at < bytes.size()) {
            bytes[at] ^= 1u;
        }
    }
    return bytes;
}

// A level-1 stream of `head` (plain blocks) and `tail` (its last block,
// randomised).
Bytes StreamEndingInARandomisedBlock(const Bytes& head, const Bytes& tail) {
    Bytes flipped = head;
    const Bytes flippedTail = Flipped(tail);
    flipped.insert(flipped.end(), flippedTail.begin(), flippedTail.end());
    Bytes stream = LibbzCompress(flipped, 1);
    const std::vector<std::uint64_t> blocks = FindMagic(stream, kBlockMagic);
    const std::vector<std::uint64_t> ends = FindMagic(stream, kEndMagic);
    if (blocks.empty() || ends.size() != 1) {
        return {};
    }
    // The last block's checksum becomes the one of the unflipped bytes, which a
    // stream of them alone carries; its flag follows the checksum.
    const Bytes plainTail = LibbzCompress(tail, 1);
    const std::uint64_t last = blocks.back();
    SetBits(stream, last + 48, 32, GetBits(plainTail, 32 + 48, 32));
    SetBits(stream, last + 80, 1, 1);
    std::uint32_t combined = 0;
    for (std::uint64_t block : blocks) {
        combined = ((combined << 1) | (combined >> 31)) ^
                   static_cast<std::uint32_t>(GetBits(stream, block + 48, 32));
    }
    SetBits(stream, ends.front() + 48, 32, combined);
    return stream;
}

TEST(Bzip2CodecStreams, RandomisedBlocksAreReadByTheLibrary) {
    TempDir dir;
    const Bytes first = AlternatingBytes(99'981, 21); // exactly one level-1 block
    const Bytes tail = AlternatingBytes(1400, 22);    // two flipped bytes
    struct Case {
        const char* name;
        Bytes head;
    };
    for (const Case& c : {Case{"alone", {}}, Case{"after a plain block", first}}) {
        const Bytes stream = StreamEndingInARandomisedBlock(c.head, tail);
        ASSERT_FALSE(stream.empty()) << c.name;
        Bytes expected = c.head;
        expected.insert(expected.end(), tail.begin(), tail.end());
        Bytes judged;
        ASSERT_TRUE(LibbzDecompress(stream, judged)) << c.name << ": libbz2 refuses the made stream";
        ASSERT_TRUE(judged == expected) << c.name;
        // The parallel reader gives up on it: the codec must not.
        EXPECT_EQ(DecompressParallel(stream, 2).result, -5) << c.name;

        const std::string path = dir.File("randomised.ifc");
        WriteWholeFile(path, stream);
        for (std::size_t block : {std::size_t{4096}, std::size_t{65536}, std::size_t{1} << 20}) {
            Bytes back;
            CErrorInfo error;
            EXPECT_EQ(ReadThroughCodec(path, back, block, 2, error), 0) << c.name << ": " << error.Text;
            EXPECT_TRUE(back == expected) << c.name << ", requests of " << block;
        }
        // The library checks the checksums too: a damaged randomised block fails.
        Bytes damaged = stream;
        damaged[damaged.size() - 40] ^= 0x04;
        WriteWholeFile(path, damaged);
        Bytes back;
        CErrorInfo error;
        EXPECT_LT(ReadThroughCodec(path, back, 65536, 2, error), 0) << c.name;
        EXPECT_EQ(error.Text, "Failed to decompress data from " + path + ".") << c.name;
    }
}

// ---- Over-full Huffman codes -----------------------------------------------
//
// Three small blocks written by libbz2, with two neighbouring bits of the
// second block's code lengths swapped: one of its tables then has more codes
// than its lengths leave room for. No encoder writes that, but libbz2 decodes
// it anyway, in a way of its own, and here to the block's true bytes.
const Bytes kOverfullCodeStream = {
    0x42, 0x5a, 0x68, 0x31, 0x31, 0x41, 0x59, 0x26, 0x53, 0x59, 0x95, 0x4a, 0x6f, 0x1d, 0x00, 0x00, 0x04,
    0xd1, 0x80, 0x00, 0x02, 0x40, 0x00, 0x39, 0x2c, 0x9c, 0x00, 0x20, 0x00, 0x31, 0x00, 0xd0, 0x01, 0x09,
    0xa3, 0x1a, 0x69, 0xa9, 0x16, 0xa1, 0xfc, 0xc6, 0x40, 0x04, 0xea, 0xf9, 0x8a, 0x0a, 0xc9, 0x32, 0x9a,
    0xca, 0x45, 0xf2, 0x9c, 0xa8, 0x00, 0x00, 0x58, 0xcc, 0x02, 0x00, 0x03, 0xff, 0x00, 0xf0, 0x6c, 0x40,
    0x01, 0x00, 0x01, 0x14, 0x34, 0xd0, 0xd0, 0xd0, 0x79, 0x42, 0x98, 0x4d, 0x32, 0x06, 0x98, 0x9c, 0xdc,
    0xd2, 0x8b, 0x5b, 0x5d, 0xb1, 0x96, 0x1d, 0x04, 0x05, 0x28, 0x7e, 0x62, 0x82, 0xb2, 0x4c, 0xa6, 0xb3,
    0xe1, 0x64, 0x26, 0x22, 0x00, 0x00, 0x04, 0x03, 0x00, 0x08, 0xc0, 0x28, 0x00, 0x40, 0x00, 0x61, 0x9a,
    0x01, 0x83, 0x4c, 0x60, 0xe2, 0xee, 0x48, 0xa7, 0x0a, 0x12, 0x06, 0x9c, 0xe1, 0x09, 0xa0,
};

TEST(Bzip2CodecStreams, OverfullHuffmanCodesAreReadByTheLibrary) {
    const std::string text = "first block aaaaaaaaaaaaaaaaasecond block 0123456789third";
    const Bytes expected(text.begin(), text.end());
    Bytes judged;
    ASSERT_TRUE(LibbzDecompress(kOverfullCodeStream, judged));
    ASSERT_TRUE(judged == expected);
    // The parallel reader hands such a stream over rather than calling it damaged.
    EXPECT_EQ(DecompressParallel(kOverfullCodeStream, 2).result, -5);

    TempDir dir;
    const std::string path = dir.File("overfull.ifc");
    WriteWholeFile(path, kOverfullCodeStream);
    for (std::size_t block : {std::size_t{16}, std::size_t{65536}}) {
        Bytes back;
        CErrorInfo error;
        EXPECT_EQ(ReadThroughCodec(path, back, block, 2, error), 0) << error.Text;
        EXPECT_TRUE(back == expected) << "requests of " << block;
    }
}

} // namespace
