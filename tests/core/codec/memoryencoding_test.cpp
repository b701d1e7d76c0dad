// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding in memory gives exactly the stream that writing through the file gives.
#include "core/codec/bzip2.h"
#include "core/codec/rle.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes MixedData(std::size_t size) {
    Bytes data(size);
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < size; ++i) {
        // The region changes every 40000 bytes and cycles through three kinds; for example i =
        // 85000 gives 85000 / 40000 = 2, the text region.
        std::size_t region = (i / 40000) % 3;
        // The text is 18 characters long, so i % 18 always indexes inside it.
        data[i] = region == 0   ? 7
                  : region == 1 ? static_cast<std::uint8_t>(rng())
                                : "lorem ipsum dolor "[i % 18];
    }
    return data;
}

Bytes ThroughFile(CCompression& codec, const std::string& path, const Bytes& data, std::size_t block) {
    // Creating the file empty first makes the write start from nothing, with SetPosition(0)
    // placing the stream at its start.
    WriteWholeFile(path, Bytes());
    EXPECT_EQ(codec.Open(path, CCompression::kCodecWrite), 0) << codec.Error().Text;
    EXPECT_EQ(codec.SetPosition(0), 0);
    for (std::size_t at = 0; at < data.size(); at += block) {
        EXPECT_EQ(codec.Write(data.data() + at, std::min(block, data.size() - at)), 0) << codec.Error().Text;
    }
    EXPECT_EQ(codec.Close(), 0) << codec.Error().Text;
    // The file is read back only after Close, so everything the codec still held must be written
    // out by then.
    return ReadWholeFile(path);
}

Bytes InMemory(CCompression& codec, const Bytes& data, std::size_t block) {
    ByteVector out;
    EXPECT_EQ(codec.BeginEncoding("memory.ifc"), 0) << codec.Error().Text;
    for (std::size_t at = 0; at < data.size(); at += block) {
        // Each call appends: what earlier calls produced stays in front.
        ByteVector piece;
        EXPECT_EQ(codec.Encode(data.data() + at, std::min(block, data.size() - at), piece), 0)
            << codec.Error().Text;
        out.insert(out.end(), piece.begin(), piece.end());
    }
    // FinishEncoding appends its trailing output after all pieces already collected in out.
    EXPECT_EQ(codec.FinishEncoding(out), 0) << codec.Error().Text;
    // Close is expected to succeed even though no file was opened for this codec.
    EXPECT_EQ(codec.Close(), 0);
    return Bytes(out.begin(), out.end());
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<CCompression>()> make;
};

class MemoryEncodingTest : public testing::TestWithParam<Case> {};

TEST_P(MemoryEncodingTest, SameBytesAsThroughTheFile) {
    TempDir dir;
    const Bytes data = MixedData(2'300'000); // three bzip2 blocks, many RLE blocks
    // 65536 and 1 MiB are powers of two, while 4096 * 3 + 512 = 12800 is not, so the input pieces
    // fall at uneven offsets.
    for (std::size_t block : {std::size_t{65536}, std::size_t{1} << 20, std::size_t{4096 * 3 + 512}}) {
        // A fresh codec for each path and each block size keeps state from one encoding out of the
        // other.
        auto fileCodec = GetParam().make();
        auto memoryCodec = GetParam().make();
        const Bytes expected = ThroughFile(*fileCodec, dir.File("file.ifc"), data, block);
        // Without this, two empty outputs would compare equal and the test would pass vacuously.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(InMemory(*memoryCodec, data, block), expected) << "block " << block;
    }
}

TEST_P(MemoryEncodingTest, NotStartedRefuses) {
    auto codec = GetParam().make();
    ByteVector out;
    const std::uint8_t byte = 1;
    // Encode before BeginEncoding must return a negative value and leave an error text.
    EXPECT_LT(codec->Encode(&byte, 1, out), 0);
    EXPECT_FALSE(codec->Error().Text.empty());
    EXPECT_LT(codec->FinishEncoding(out), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MemoryEncodingTest,
                         testing::Values(Case{"rle", [] { return std::make_unique<CRLE>(); }},
                                         Case{"bzip2",
                                              [] {
                                                  auto codec = std::make_unique<CBZip2>();
                                                  // The level is set inside the factory, so the file
                                                  // codec and the memory codec encode at the same
                                                  // level.
                                                  codec->SetLevel(9);
                                                  return codec;
                                              }}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
