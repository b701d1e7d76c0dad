// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/sourceformat.h"

#include "core/image/imagetrailer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pads to kSniffHeadSize with zeros, so each case supplies a full head and bytes past those given
// are zero.
Bytes Head(std::initializer_list<int> bytes) {
    Bytes head;
    for (int b : bytes) {
        head.push_back(static_cast<std::uint8_t>(b));
    }
    head.resize(kSniffHeadSize, 0x00);
    return head;
}

// A file of `size` bytes with `head` at its start and a container trailer of
// `kind` at its end whose data region spans the file up to the trailer.
Bytes WithTrailer(const Bytes& head, std::size_t size, std::uint8_t kind, std::uint8_t version = 3,
                  std::uint16_t signature = ImageTrailer::kSignature) {
    // The filler 0x5A sits between head and trailer; size must be at least the head and the
    // trailer together, or the copies run past the file.
    Bytes file(size, 0x5A);
    std::copy(head.begin(), head.end(), file.begin());
    ImageTrailer trailer;
    trailer.Kind = kind;
    trailer.Version = version;
    trailer.Signature = signature;
    // The data region is the bytes before the trailer, so the trailer is consistent with the
    // file's size.
    trailer.Data = {0, size - ImageTrailer::kSize};
    const auto bytes = trailer.ToBytes();
    std::copy(bytes.begin(), bytes.end(), file.end() - ImageTrailer::kSize);
    return file;
}

SourceFormat Sniff(const Bytes& file) {
    // Files shorter than a trailer are passed an empty tail; Bytes{0x1F} gives a one-byte head and
    // no tail.
    const std::size_t headSize = std::min(file.size(), kSniffHeadSize);
    const std::size_t tailSize = file.size() >= ImageTrailer::kSize ? ImageTrailer::kSize : 0;
    return SniffSourceFormat(std::span(file.data(), headSize),
                             std::span(file.data() + file.size() - tailSize, tailSize), file.size());
}

struct SniffCase {
    const char* name;
    Bytes file;
    SourceFormat expected;
};

// Reused in the trailer tests, so those cases show the trailer winning over a head that is a valid
// bzip2 start.
const Bytes kBzip2Head = Head({'B', 'Z', 'h', '9', 0x31, 0x41, 0x59, 0x26, 0x53, 0x59});

TEST(SourceFormatTest, TellsFormatsByTheirBytes) {
    // A magic prefix alone is not enough: the bytes after it must fit the format too, so text
    // beginning with BZh and block size '0' stay Raw, as does one byte or none.
    const SniffCase cases[] = {
        {"xz", Head({0xFD, '7', 'z', 'X', 'Z', 0x00}), SourceFormat::Xz},
        {"xz magic cut short", Head({0xFD, '7', 'z', 'X', 'Z', 0x01}), SourceFormat::Raw},
        {"gzip", Head({0x1F, 0x8B, 0x08, 0x00}), SourceFormat::Gzip},
        {"gzip with another method", Head({0x1F, 0x8B, 0x07}), SourceFormat::Raw},
        {"zstd frame", Head({0x28, 0xB5, 0x2F, 0xFD}), SourceFormat::Zstd},
        {"zstd skippable frame", Head({0x5E, 0x2A, 0x4D, 0x18}), SourceFormat::Zstd},
        {"bzip2 with a block", kBzip2Head, SourceFormat::Bzip2},
        {"bzip2 without blocks", Head({'B', 'Z', 'h', '1', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90}),
         SourceFormat::Bzip2},
        {"text beginning with BZh", Head({'B', 'Z', 'h', '9', ' ', 'n', 'o', 't', 'e', 's'}),
         SourceFormat::Raw},
        {"bzip2 block size 0", Head({'B', 'Z', 'h', '0', 0x31, 0x41, 0x59, 0x26, 0x53, 0x59}),
         SourceFormat::Raw},
        {"zip", Head({'P', 'K', 0x03, 0x04}), SourceFormat::Zip},
        {"empty zip", Head({'P', 'K', 0x05, 0x06}), SourceFormat::Zip},
        {"boot sector", Head({0xEB, 0x3C, 0x90, 'M', 'S', 'D', 'O', 'S'}), SourceFormat::Raw},
        {"a few bytes", Bytes{0x1F}, SourceFormat::Raw},
        {"nothing", Bytes{}, SourceFormat::Raw},
    };
    for (const SniffCase& c : cases) {
        EXPECT_EQ(Sniff(c.file), c.expected) << c.name;
    }
}

// The trailer is looked at before the first bytes: a compressed image file's
// data region is a bzip2 stream, and the file begins like one.
TEST(SourceFormatTest, TrailerComesBeforeTheHead) {
    // An unknown version still counts as a container, while a reversed signature or an unknown
    // kind (0 or 4) sends the probe back to the head.
    const SniffCase cases[] = {
        {"bzip2 image file", WithTrailer(kBzip2Head, 4096, kImageCompressed), SourceFormat::Container},
        {"uncompressed image file", WithTrailer(Head({0xEB}), 4096, kImageUncompressed),
         SourceFormat::Container},
        {"self-extracting file", WithTrailer(Head({0x7F, 'E', 'L', 'F'}), 4096, kImageSelfExtracting),
         SourceFormat::Container},
        {"newer version", WithTrailer(kBzip2Head, 4096, kImageCompressed, 9), SourceFormat::Container},
        {"signature reversed", WithTrailer(kBzip2Head, 4096, kImageCompressed, 3, 0x66BB),
         SourceFormat::Bzip2},
        {"kind 0", WithTrailer(kBzip2Head, 4096, 0), SourceFormat::Bzip2},
        {"kind 4", WithTrailer(Head({0x1F, 0x8B, 0x08}), 4096, 4), SourceFormat::Gzip},
    };
    for (const SniffCase& c : cases) {
        EXPECT_EQ(Sniff(c.file), c.expected) << c.name;
    }
}

// A trailer whose regions reach past the file is a coincidence of bytes, not a
// trailer: the file is what its head says.
TEST(SourceFormatTest, TrailerPointingOutsideTheFileDoesNotCount) {
    Bytes file = WithTrailer(kBzip2Head, 4096, kImageCompressed);
    ImageTrailer trailer = ImageTrailer::FromBytes(std::span(file).last<ImageTrailer::kSize>());
    // The DriveInfo region starts at 100 and spans 1 MiB, far past the 4096-byte file.
    trailer.DriveInfo = {100, 1u << 20};
    const auto bytes = trailer.ToBytes();
    std::copy(bytes.begin(), bytes.end(), file.end() - ImageTrailer::kSize);
    EXPECT_EQ(Sniff(file), SourceFormat::Bzip2);
}

// Probing through an open file gives the same answer as sniffing bytes; the second file, only
// seven bytes long, is still told by its head.
TEST(SourceFormatTest, ProbesAnOpenFile) {
    TempDir dir;
    const std::string path = dir.File("download");
    WriteWholeFile(path, WithTrailer(kBzip2Head, 8192, kImageCompressed));
    platform::File file;
    ASSERT_TRUE(file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
    SourceFormat format = SourceFormat::Raw;
    CErrorInfo error;
    ASSERT_EQ(ProbeSourceFormat(file, path, format, error), 0) << error.Text;
    EXPECT_EQ(format, SourceFormat::Container);

    WriteWholeFile(path, Bytes{0xFD, '7', 'z', 'X', 'Z', 0x00, 0x00});
    platform::File small;
    ASSERT_TRUE(small.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
    ASSERT_EQ(ProbeSourceFormat(small, path, format, error), 0) << error.Text;
    EXPECT_EQ(format, SourceFormat::Xz);
}

TEST(SourceFormatTest, DiskImageNames) {
    // Case is ignored and folders may precede the name; only the last extension counts, so
    // image.img.xz is not an image, and a name ending in '/' is a folder.
    const std::pair<const char*, bool> cases[] = {
        {"raspios.img", true}, {"UBUNTU.ISO", true},   {"disk.raw", true},    {"sd.dd", true},
        {"floppy.ima", true},  {"dos/boot.vfd", true}, {"README.txt", false}, {"image.img.xz", false},
        {"img", false},        {"folder.img/", false}, {"notes", false},      {"a.img.d/file", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(IsDiskImageName(name), expected) << name;
    }
}

} // namespace
