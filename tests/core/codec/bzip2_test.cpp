// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/bzip2.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Data that spans two bzip2 blocks and mixes runs, noise and text.
Bytes SampleData(std::size_t size) {
    Bytes data(size);
    std::mt19937 rng(9);
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t region = (i / 65536) % 3;
        data[i] = region == 0   ? 0
                  : region == 1 ? static_cast<std::uint8_t>(rng())
                                : "the quick brown fox "[i % 20];
    }
    return data;
}

class BZip2CodecTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("data.ifc");

    // Writes `data` in blocks of `block` bytes after `prefix` bytes.
    void WriteStream(const Bytes& data, std::size_t block, std::size_t prefix = 0) {
        WriteWholeFile(path, Bytes(prefix, 0x22));
        CBZip2 bz;
        bz.SetLevel(9);
        ASSERT_EQ(bz.Open(path, CCompression::kCodecWrite), 0) << bz.Error().Text;
        ASSERT_EQ(bz.SetPosition(prefix), 0);
        for (std::size_t at = 0; at < data.size(); at += block) {
            std::size_t n = std::min(block, data.size() - at);
            ASSERT_EQ(bz.Write(data.data() + at, n), 0) << bz.Error().Text;
        }
        ASSERT_EQ(bz.Close(), 0) << bz.Error().Text;
    }

    // Reads everything in requests of `block` bytes; stops at the first failure or
    // at the first short delivery. Returns the result of the last call.
    int ReadAll(Bytes& out, std::size_t block, std::size_t prefix = 0,
                std::uint64_t limit = CCompression::kNoLimit, bool checkEnd = true) {
        CBZip2 bz;
        EXPECT_EQ(bz.Open(path, CCompression::kCodecRead), 0) << bz.Error().Text;
        EXPECT_EQ(bz.SetPosition(prefix), 0);
        bz.SetReadLimit(limit);
        Bytes buffer(block);
        int rc = 0;
        for (;;) {
            std::size_t got = 0;
            rc = bz.Read(buffer.data(), buffer.size(), got);
            if (rc != 0) {
                EXPECT_EQ(got, 0u);
                break;
            }
            out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
            if (got < block) {
                break;
            }
        }
        if (rc == 0 && checkEnd) {
            rc = bz.CheckEnd();
        }
        error = bz.Error();
        EXPECT_EQ(bz.Close(), 0);
        return rc;
    }

    std::string Message(const char* format) {
        std::string text = format;
        return text.replace(text.find("%s"), 2, path);
    }

    CErrorInfo error;
};

TEST_F(BZip2CodecTest, ReadsBackAndTheLastRequestIsShort) {
    Bytes data = SampleData(300000);
    WriteStream(data, 65536, 1000);
    Bytes back;
    ASSERT_EQ(ReadAll(back, 65536, 1000), 0) << error.Text;
    EXPECT_EQ(back, data);

    // A request past the end delivers 0 bytes and succeeds.
    CBZip2 bz;
    ASSERT_EQ(bz.Open(path, CCompression::kCodecRead), 0);
    ASSERT_EQ(bz.SetPosition(1000), 0);
    Bytes all(400000);
    std::size_t got = 0;
    ASSERT_EQ(bz.Read(all.data(), all.size(), got), 0);
    EXPECT_EQ(got, data.size());
    ASSERT_EQ(bz.Read(all.data(), all.size(), got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(bz.CheckEnd(), 0);
}

TEST_F(BZip2CodecTest, EmptyStreamReadsAsNothing) {
    WriteStream({}, 512);
    EXPECT_EQ(ReadWholeFile(path).size(), 14u); // header and end-of-stream marker
    Bytes back;
    EXPECT_EQ(ReadAll(back, 512), 0) << error.Text;
    EXPECT_TRUE(back.empty());
}

// A stream cut anywhere fails with the decompression message and hands over
// nothing from the failing request; that includes a cut inside the final marker,
// after every byte of data was delivered.
TEST_F(BZip2CodecTest, TruncatedStreamsFail) {
    Bytes data = SampleData(1200000);
    WriteStream(data, 1 << 20);
    Bytes whole = ReadWholeFile(path);
    for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{100},
                             whole.size() / 2, whole.size() - 11, whole.size() - 5, whole.size() - 1}) {
        WriteWholeFile(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
        Bytes back;
        EXPECT_LT(ReadAll(back, 1 << 20), 0) << "kept " << keep;
        EXPECT_EQ(error.Text, Message("Failed to decompress data from %s.")) << "kept " << keep;
        EXPECT_LT(back.size(), data.size()) << "kept " << keep;
    }
}

// The read limit ends the stream where the data region ends, although more bytes
// (the sections) follow in the file.
TEST_F(BZip2CodecTest, ReadLimitCutsTheStream) {
    Bytes data = SampleData(200000);
    WriteStream(data, 65536);
    Bytes whole = ReadWholeFile(path);
    whole.insert(whole.end(), 5000, '<');
    WriteWholeFile(path, whole);
    Bytes back;
    EXPECT_EQ(ReadAll(back, 65536, 0, whole.size() - 5000), 0) << error.Text;
    EXPECT_EQ(back, data);
    back.clear();
    EXPECT_LT(ReadAll(back, 65536, 0, whole.size() - 5010), 0);
    EXPECT_EQ(error.Text, Message("Failed to decompress data from %s."));
}

TEST_F(BZip2CodecTest, CorruptedBytesFail) {
    Bytes data = SampleData(500000);
    WriteStream(data, 65536);
    Bytes whole = ReadWholeFile(path);
    // Header magic, block header, inside the block data, the stream checksum.
    for (std::size_t at : {std::size_t{1}, std::size_t{5}, whole.size() / 2, whole.size() - 3}) {
        Bytes damaged = whole;
        damaged[at] ^= 0x10;
        WriteWholeFile(path, damaged);
        Bytes back;
        EXPECT_LT(ReadAll(back, 65536), 0) << "byte " << at;
        EXPECT_EQ(error.Text, Message("Failed to decompress data from %s.")) << "byte " << at;
    }
}

// Reading stops by itself after the expected bytes; only CheckEnd can tell that
// the end-of-stream marker is missing.
TEST_F(BZip2CodecTest, CheckEndRequiresTheEndOfStreamMarker) {
    Bytes data = SampleData(100000);
    WriteStream(data, 100000);
    Bytes whole = ReadWholeFile(path);
    whole.erase(whole.end() - 6, whole.end());
    WriteWholeFile(path, whole);
    CBZip2 bz;
    ASSERT_EQ(bz.Open(path, CCompression::kCodecRead), 0);
    Bytes out(data.size());
    std::size_t got = 0;
    ASSERT_EQ(bz.Read(out.data(), out.size(), got), 0);
    EXPECT_EQ(got, data.size());
    EXPECT_LT(bz.CheckEnd(), 0);
    EXPECT_EQ(bz.Error().Text, Message("Failed to decompress data from %s."));
    EXPECT_EQ(bz.Close(), 0);
}

TEST_F(BZip2CodecTest, NotBzip2DataFails) {
    WriteWholeFile(path, std::string(1000, 'x'));
    Bytes back;
    EXPECT_LT(ReadAll(back, 512), 0);
    EXPECT_EQ(error.Text, Message("Failed to decompress data from %s."));
}

TEST_F(BZip2CodecTest, OpenFailuresAndClosingUnopened) {
    CBZip2 bz;
    EXPECT_EQ(bz.Close(), 0);
    EXPECT_STREQ(bz.GetName(), "bzip2");
    EXPECT_EQ(bz.Level(), 9);
    EXPECT_LT(bz.Open(path, CCompression::kCodecRead | CCompression::kCodecWrite), 0);
    EXPECT_EQ(bz.Error().Text, Message("Failed to open %s in both read and write mode."));
    EXPECT_LT(bz.Open(path, CCompression::kCodecRead), 0);
    EXPECT_EQ(bz.Error().Text.rfind(Message("Failed to open read file stream for %s."), 0), 0u);
    bz.SetLevel(10);
    EXPECT_LT(bz.Open(path, CCompression::kCodecWrite), 0);
    EXPECT_EQ(bz.Error().Text, Message("Failed to open compressed write file stream for %s."));
    path = dir.File("missing/data.ifc");
    bz.SetLevel(9);
    EXPECT_LT(bz.Open(path, CCompression::kCodecWrite), 0);
    EXPECT_EQ(bz.Error().Text.rfind(Message("Failed to open write file stream for %s."), 0), 0u);
    EXPECT_EQ(bz.Close(), 0);
}

// A full disk shows up as a compression failure, with the system's reason.
TEST_F(BZip2CodecTest, WriteFailureIsReported) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "/dev/full is not available";
    }
    path = "/dev/full";
    CBZip2 bz;
    ASSERT_EQ(bz.Open(path, CCompression::kCodecWrite), 0) << bz.Error().Text;
    Bytes data = SampleData(3000000);
    int rc = bz.Write(data.data(), data.size());
    if (rc == 0) {
        rc = bz.Close();
        EXPECT_EQ(bz.Error().Text.rfind(Message("Failed to close compressed write file stream for %s."), 0),
                  0u);
    } else {
        EXPECT_EQ(bz.Error().Text.rfind(Message("Failed to compress data to %s."), 0), 0u);
    }
    EXPECT_LT(rc, 0);
    EXPECT_EQ(bz.Error().Code, static_cast<std::uint32_t>(ENOSPC));
    EXPECT_EQ(bz.Close(), 0);
}

} // namespace
