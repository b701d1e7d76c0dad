// SPDX-License-Identifier: GPL-3.0-or-later
// The archives the zip reader refuses, and why: the message names the archive
// and, where it matters, the members.
#include "core/download/zipstream.h"
#include "core/format/valueformatter.h"
#include "core/frontend/uitext.h"
#include "decoderfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Reads four bytes at `at` least significant first; at + 3 must lie inside the vector.
std::uint32_t GetLe32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void PutLe32(Bytes& b, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The offset of the first member's entry in the archive's directory.
std::size_t CentralEntry(const Bytes& bytes) {
    // Returns bytes.size() when the archive has no directory entry, since std::search then returns
    // the end.
    const Bytes central{'P', 'K', 0x01, 0x02};
    return static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), central.begin(), central.end()) -
                                    bytes.begin());
}

// Reads the file afresh, so it sees any edit made after the archive was built.
std::uint32_t CentralField(const std::string& path, std::size_t offset) {
    const Bytes bytes = ReadWholeFile(path);
    return GetLe32(bytes, CentralEntry(bytes) + offset);
}

// Makes the archive's directory claim `factor` times the stored bytes as the
// first member's size, as a decompression bomb does.
void ClaimMore(const std::string& path, std::uint32_t factor) {
    Bytes bytes = ReadWholeFile(path);
    const std::size_t at = CentralEntry(bytes);
    // Guards the index use below against an archive without a directory entry.
    ASSERT_LT(at, bytes.size());
    // Offset 20 of a directory entry holds the compressed size, 24 the uncompressed one; with 4000
    // bytes stored and factor 2000 the entry claims 8,000,000.
    const std::uint32_t stored = GetLe32(bytes, at + 20);
    PutLe32(bytes, at + 24, stored * factor);
    WriteWholeFile(path, bytes);
}

TEST(ZipStreamTest, RefusesArchivesWithoutExactlyOneReadableImage) {
    TempDir dir;
    // zeros.img is 4 MiB of zeros, which compresses so far that a claimed 2000-fold size is
    // plausible for a bomb.
    WriteWholeFile(dir.File("a.img"), MixedImage(64 * 1024));
    WriteWholeFile(dir.File("b.ISO"), MixedImage(32 * 1024));
    WriteWholeFile(dir.File("README.txt"), std::string("notes\n"));
    WriteWholeFile(dir.File("zeros.img"), Bytes(4 * 1024 * 1024, 0));
    struct Case {
        const char* name;
        const char* command;
        std::function<void(const std::string&)> after;
        std::function<std::string(const std::string&)> message;
    };
    const Case cases[] = {
        {"no image", "zip -q \"$OUT\" README.txt", nullptr,
         [](const std::string& p) { return UiText(Msg::ZipNoImage, p); }},
        {"two images", "zip -q \"$OUT\" a.img README.txt b.ISO", nullptr,
         [](const std::string& p) { return UiText(Msg::ZipSeveralImages, p, "a.img, b.ISO"); }},
        {"encrypted", "zip -q -P secret \"$OUT\" a.img", nullptr,
         [](const std::string& p) { return UiText(Msg::ZipEncrypted, "a.img", p); }},
        {"bomb", "zip -q -9 \"$OUT\" zeros.img", [](const std::string& p) { ClaimMore(p, 2000); },
         [](const std::string& p) {
             // The stored size is read back from the edited archive and multiplied in 64 bits,
             // matching the size ClaimMore wrote when it does not pass 32 bits.
             const std::uint32_t stored = CentralField(p, 20);
             return UiText(Msg::ZipBomb, "zeros.img", p, CValueFormatter::ByteCount(stored * 2000ull),
                           CValueFormatter::ByteCount(stored));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("case" + std::to_string(n++) + ".zip");
        ASSERT_TRUE(Shell("cd '" + dir.Path() + "' && OUT='" + path + "' && " + c.command));
        if (c.after) {
            c.after(path);
        }
        ZipStream stream;
        EXPECT_NE(stream.Open(path), 0);
        // The whole message is compared, so the archive path and member names must appear exactly
        // as UiText formats them.
        EXPECT_EQ(stream.Error().Text, c.message(path));
    }
}

// macOS adds a copy of each file's resource fork under "__MACOSX/" with "._"
// before its name: an image's copy is no second image.
TEST(ZipStreamTest, IgnoresFoldersAndResourceForks) {
    const std::vector<std::string> names = {"__MACOSX/", "__MACOSX/._disk.img", "disk.img",
                                            "os/",       "os/._x.iso",          "notes.txt"};
    // Entries ending in '/' and "._" copies, under __MACOSX/ or any other folder, are dropped;
    // notes.txt is no image name.
    EXPECT_EQ(ZipStream::DiskImages(names), std::vector<std::string>{"disk.img"});
    EXPECT_TRUE(ZipStream::DiskImages({"folder.img/", "a.txt"}).empty());
}

TEST(ZipStreamTest, ArchiveWithoutDirectoryIsDamaged) {
    TempDir dir;
    WriteWholeFile(dir.File("disk.img"), MixedImage(256 * 1024));
    const std::string path = dir.File("cut.zip");
    ASSERT_TRUE(Shell("cd '" + dir.Path() + "' && zip -q '" + path + "' disk.img"));
    Bytes bytes = ReadWholeFile(path);
    // Cutting the last 40 bytes takes away the end of the directory, which the reader treats as an
    // archive cut short.
    bytes.resize(bytes.size() - 40);
    WriteWholeFile(path, bytes);
    ZipStream stream;
    EXPECT_NE(stream.Open(path), 0);
    EXPECT_EQ(stream.Error().Text, UiText(Msg::CompressedTruncated, path, "zip"));
}

} // namespace
