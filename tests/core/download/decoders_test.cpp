// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders of downloaded images against the standard tools: what xz, gzip,
// pigz, zstd, bzip2, lbzip2 and zip make of an image decodes to exactly the
// image, whether the file holds one stream or several; a file cut short or
// damaged fails, with a message that says so.
#include "core/download/downloaddecoders.h"
#include "core/download/gzipstream.h"
#include "decoderfixture.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// 3 MiB plus 5 sectors, not a multiple of the 1 MiB request, so the last request comes back short.
constexpr std::size_t kImageSize = 3 * 1024 * 1024 + 5 * 512;
constexpr std::size_t kSplit = 1024 * 1024 + 3 * 512; // where an image is cut into two members

// Each test gets a fresh folder holding the image and its two parts; head.part followed by
// tail.part is exactly disk.img, which the cases of several streams rely on.
class DecodersTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = MixedImage(kImageSize);
        raw = dir.File("disk.img");
        WriteWholeFile(raw, image);
        head = dir.File("head.part");
        tail = dir.File("tail.part");
        WriteWholeFile(head, Bytes(image.begin(), image.begin() + kSplit));
        WriteWholeFile(tail, Bytes(image.begin() + kSplit, image.end()));
    }

    // Runs a command in the test's folder, where disk.img, head.part and
    // tail.part lie; OUT is the file it makes.
    std::string Make(const std::string& name, const std::string& command) {
        const std::string out = dir.File(name);
        // The folder and output paths are quoted with single quotes, so they must not contain one.
        std::string line = "cd '" + dir.Path() + "' && OUT='" + out + "' && " + command;
        // EXPECT rather than ASSERT: the path is still returned, and a missing file then fails at
        // the probe with the command shown.
        EXPECT_TRUE(Shell(line)) << line;
        return out;
    }

    TempDir dir;
    Bytes image;
    std::string raw;
    std::string head;
    std::string tail;
};

// Leaves Raw when the file cannot be opened; the probe's return code is ignored, so a failed probe
// shows up as a wrong format in the assertion.
SourceFormat Probe(const std::string& path) {
    platform::File file;
    SourceFormat format = SourceFormat::Raw;
    CErrorInfo error;
    if (file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        ProbeSourceFormat(file, path, format, error);
    }
    return format;
}

struct RoundTrip {
    const char* name;
    const char* command;
    SourceFormat format;
    // std::nullopt where the decoder is expected to report no size at all, as for bzip2.
    std::optional<std::uint64_t> sizeAtOpen; // what the file records
    std::optional<std::uint64_t> sizeAtEnd;  // what is left of that at the end
};

// kTail is 3 MiB + 2560 minus 1 MiB + 1536, that is 2 MiB + 1024 bytes, the size gzip records for
// the second member only.
constexpr std::uint64_t kWhole = kImageSize;
constexpr std::uint64_t kTail = kImageSize - kSplit;

TEST_F(DecodersTest, ToolOutputDecodesToTheImage) {
    const RoundTrip cases[] = {
        {"xz, one block", "xz -T1 -c disk.img > \"$OUT\"", SourceFormat::Xz, kWhole, kWhole},
        {"xz, many blocks", "xz -T2 --block-size=262144 -c disk.img > \"$OUT\"", SourceFormat::Xz, kWhole,
         kWhole},
        {"xz, two streams", "{ xz -c head.part; xz -T2 --block-size=300000 -c tail.part; } > \"$OUT\"",
         SourceFormat::Xz, kWhole, kWhole},
        {"gzip", "gzip -c disk.img > \"$OUT\"", SourceFormat::Gzip, kWhole, kWhole},
        {"pigz", "pigz -p 2 -c disk.img > \"$OUT\"", SourceFormat::Gzip, kWhole, kWhole},
        // Only the last member's size is recorded: it is withdrawn on the way.
        {"gzip, two members", "{ gzip -c head.part; gzip -c tail.part; } > \"$OUT\"", SourceFormat::Gzip,
         kTail, std::nullopt},
        {"zstd of a file", "zstd -q -c disk.img > \"$OUT\"", SourceFormat::Zstd, kWhole, kWhole},
        {"zstd of a pipe", "zstd -q -c < disk.img > \"$OUT\"", SourceFormat::Zstd, std::nullopt,
         std::nullopt},
        {"zstd, two frames", "{ zstd -q -c head.part; zstd -q -c tail.part; } > \"$OUT\"", SourceFormat::Zstd,
         kSplit, std::nullopt},
        {"bzip2", "bzip2 -1 -c disk.img > \"$OUT\"", SourceFormat::Bzip2, std::nullopt, std::nullopt},
        {"lbzip2", "lbzip2 -n2 -c disk.img > \"$OUT\"", SourceFormat::Bzip2, std::nullopt, std::nullopt},
        {"bzip2, two streams", "{ bzip2 -1 -c head.part; lbzip2 -c tail.part; } > \"$OUT\"",
         SourceFormat::Bzip2, std::nullopt, std::nullopt},
        {"bzip2, zeros after", "{ bzip2 -c disk.img; head -c 4000 /dev/zero; } > \"$OUT\"",
         SourceFormat::Bzip2, std::nullopt, std::nullopt},
        {"zip, deflated", "zip -q \"$OUT\" disk.img", SourceFormat::Zip, kWhole, kWhole},
        {"zip, stored", "zip -q -0 \"$OUT\" disk.img", SourceFormat::Zip, kWhole, kWhole},
        {"zip, bzip2 method", "zip -q -Z bzip2 \"$OUT\" disk.img", SourceFormat::Zip, kWhole, kWhole},
        {"zip with a readme",
         "echo notes > README.txt && mkdir -p os && cp disk.img os/ && zip -q -r \"$OUT\" "
         "README.txt os",
         SourceFormat::Zip, kWhole, kWhole},
    };
    int n = 0;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        // A numbered name per case, so no case overwrites or reads another's output.
        const std::string path = Make("case" + std::to_string(n++) + ".bin", c.command);
        ASSERT_EQ(Probe(path), c.format);
        std::unique_ptr<DecodedStream> stream = MakeDownloadDecoder(c.format);
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->Open(path), 0) << stream->Error().Text;
        // Size is checked before and after decoding: for gzip with two members it is kTail at open
        // and std::nullopt at the end, as the comment in the table says.
        EXPECT_EQ(stream->Size(), c.sizeAtOpen);
        // Requests of odd sizes too: a stream ends anywhere inside one.
        const DecodeResult result = DecodeFile(*stream, path, {1u << 20, 4097, 65536, 3});
        ASSERT_EQ(result.openResult, 0) << result.error;
        ASSERT_EQ(result.readResult, 0) << result.error;
        EXPECT_EQ(result.data.size(), image.size());
        EXPECT_TRUE(result.data == image);
        EXPECT_EQ(stream->Size(), c.sizeAtEnd);
        // Delivered counts every byte handed out, across all members or frames.
        EXPECT_EQ(stream->Delivered(), image.size());
    }
}

// InnerName is the member's path inside the archive, folder included.
TEST_F(DecodersTest, ArchiveNamesTheImageItHolds) {
    const std::string path =
        Make("named.zip", "mkdir -p os && cp disk.img os/raspios.img && zip -q -r \"$OUT\" os");
    std::unique_ptr<DecodedStream> stream = MakeDownloadDecoder(SourceFormat::Zip);
    ASSERT_EQ(stream->Open(path), 0) << stream->Error().Text;
    EXPECT_EQ(stream->InnerName(), "os/raspios.img");
}

// Flips one bit in the middle of a file, or cuts it.
void Damage(const std::string& path, bool cut) {
    // Cutting keeps three fifths of the bytes, so 1000 bytes become 600; flipping XORs 0x10 into
    // the middle byte.
    Bytes bytes = ReadWholeFile(path);
    if (cut) {
        bytes.resize(bytes.size() * 3 / 5);
    } else {
        bytes[bytes.size() / 2] ^= 0x10;
    }
    WriteWholeFile(path, bytes);
}

// Every format is damaged both ways; n gives each of the ten files its own name.
TEST_F(DecodersTest, DamagedFilesFailWithAMessageSayingSo) {
    struct Case {
        const char* name;
        const char* command;
    };
    const Case kinds[] = {
        {"xz", "xz -T2 --block-size=262144 -c disk.img > \"$OUT\""},
        {"gzip", "gzip -c disk.img > \"$OUT\""},
        {"zstd", "zstd -q -c disk.img > \"$OUT\""},
        {"bzip2", "bzip2 -1 -c disk.img > \"$OUT\""},
        {"zip", "zip -q \"$OUT\" disk.img"},
    };
    int n = 0;
    for (const Case& c : kinds) {
        for (bool cut : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (cut ? ", cut short" : ", a bit flipped"));
            const std::string path = Make("damaged" + std::to_string(n++) + ".bin", c.command);
            Damage(path, cut);
            const DecodeResult result = DecodeFile(path);
            // -1000 would mean the damage defeated the probe itself; the test wants the decoder to
            // meet the damage.
            ASSERT_NE(result.openResult, -1000);
            // The damage may be found while opening or while reading; either counts.
            EXPECT_TRUE(result.openResult != 0 || result.readResult != 0);
            EXPECT_NE(result.error.find("is damaged"), std::string::npos) << result.error;
            // The message must name the damaged file by its full path.
            EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
            // A stream cut short says so, however far its decoder gets (xz
            // finds it before decoding, where its index should be).
            if (cut && std::string_view(c.name) != "zip") {
                EXPECT_NE(result.error.find("the file ends before its " + std::string(c.name) +
                                            " data are complete"),
                          std::string::npos)
                    << result.error;
            }
        }
    }
}

// The checks at a stream's end: gzip's recorded size, zip's recorded CRC.
TEST_F(DecodersTest, WrongRecordedChecksFail) {
    // Only the recorded size is changed, in the lowest byte of ISIZE, so the deflate data decode
    // normally and only the check at the end can fail.
    const std::string gz = Make("size.gz", "gzip -c disk.img > \"$OUT\"");
    Bytes bytes = ReadWholeFile(gz);
    bytes[bytes.size() - 4] ^= 0x01; // ISIZE
    WriteWholeFile(gz, bytes);
    DecodeResult result = DecodeFile(gz);
    EXPECT_NE(result.readResult, 0);
    EXPECT_NE(result.error.find("is damaged"), std::string::npos) << result.error;

    // Stored with -0, so the data are intact and only the CRC-32 recorded in the directory
    // disagrees with them.
    const std::string zip = Make("crc.zip", "zip -q -0 \"$OUT\" disk.img");
    bytes = ReadWholeFile(zip);
    const Bytes central{'P', 'K', 0x01, 0x02};
    auto at = std::search(bytes.begin(), bytes.end(), central.begin(), central.end());
    ASSERT_NE(at, bytes.end());
    at[16] ^= 0x01; // the CRC-32 the directory records
    WriteWholeFile(zip, bytes);
    result = DecodeFile(zip);
    EXPECT_NE(result.readResult, 0);
    EXPECT_NE(result.error.find("is damaged"), std::string::npos) << result.error;
}

// ISIZE holds the size modulo 4 GiB; the file size bounds how much deflate can make, and a size is
// returned only when exactly one candidate lies within that bound.
TEST(GzipSizeTest, TrailerSizeIsTakenWhereOnlyOneValueFits) {
    struct Case {
        const char* name;
        std::uint32_t isize;
        std::uint64_t fileSize;
        std::optional<std::uint64_t> expected;
    };
    constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
    const Case cases[] = {
        {"small file", 5000, 1000, 5000},
        {"well compressed", 300'000'000, 1'000'000, 300'000'000},
        {"more than deflate can make", 2'000'000, 1000, std::nullopt},
        {"less than the bytes stored", 100, 1'000'000, std::nullopt},
        // 4 MiB of deflate make at most about 4.3 GB: the low bits 100 mean 4 GiB + 100.
        {"past 4 GiB, one value fits", 100, 4 * 1024 * 1024, k4G + 100},
        {"past 4 GiB, two values fit", 1u << 30, 8 * 1024 * 1024, std::nullopt},
        {"too short for a member", 10, 17, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GzipStream::SizeFromTrailer(c.isize, c.fileSize), c.expected) << c.name;
    }
}

TEST(DecodedStreamTest, ReadingBeforeOpeningFails) {
    for (SourceFormat format :
         {SourceFormat::Xz, SourceFormat::Gzip, SourceFormat::Zstd, SourceFormat::Bzip2, SourceFormat::Zip}) {
        std::unique_ptr<DecodedStream> stream = MakeDownloadDecoder(format);
        ASSERT_TRUE(stream);
        Bytes buffer(512);
        // got starts at 1 so the test sees that a failing Read sets it to 0.
        std::size_t got = 1;
        EXPECT_NE(stream->Read(buffer.data(), buffer.size(), got), 0) << SourceFormatName(format);
        EXPECT_EQ(got, 0u);
    }
    // Raw and container files have no download decoder: MakeDownloadDecoder returns null for them.
    EXPECT_FALSE(MakeDownloadDecoder(SourceFormat::Raw));
    EXPECT_FALSE(MakeDownloadDecoder(SourceFormat::Container));
}

} // namespace
