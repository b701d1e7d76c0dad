// SPDX-License-Identifier: GPL-3.0-or-later
// Disks with bad sectors, real kernel block devices (a loop device over the
// fault disk), through the program. Reading: with ReadBadSectors the image
// holds a marker exactly where a sector could not be read and the disk's bytes
// everywhere else, also in the same 4 KiB page as a bad sector; a sector that
// fails only for a while is read after all when the retries allow it; without
// ReadBadSectors the read fails and leaves no file. Writing and erasing: a
// sector that cannot be written stops the operation there.
#include "dravelonprogram.h"
#include "faultdiskmount.h"
#include "platform/filesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

// 8 MiB: the program reads it in blocks of 8192 bytes (16 sectors), larger
// than a page of the cache.
constexpr std::uint64_t kSectors = 16384;
constexpr std::uint64_t kBlockSectors = 16;
constexpr std::string_view kMarker = "BAD SECTOR DUMMY BLOCK";

using Bytes = std::vector<std::uint8_t>;

// The sector numbers of the program's bad-sector list (counted from 1), as
// it prints them: a line "Sector<TAB>Offset", then one line a sector whose
// number (digits grouped by blanks) ends at a tab.
std::set<std::uint64_t> ListedBadSectors(const std::string& output) {
    std::set<std::uint64_t> sectors;
    const std::size_t header = output.find("Sector\tOffset\n");
    if (header == std::string::npos) {
        return sectors;
    }
    std::istringstream lines(output.substr(header + 14));
    std::string line;
    while (std::getline(lines, line) && line.find('\t') != std::string::npos) {
        std::string digits;
        for (char c : line.substr(0, line.find('\t'))) {
            if (c != ' ') {
                digits += c;
            }
        }
        sectors.insert(std::stoull(digits));
    }
    return sectors;
}

class BadSectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = FaultDisksUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        m_image.Pattern(0, kSectors);
        m_image.Save(m_dir.File("backing.disk"));
        m_disk = std::make_unique<FaultDiskMount>(m_dir.File("backing.disk"));
        ASSERT_EQ(m_disk->Problem(), "");
        m_program.Settings();
    }

    // What the image of the disk must hold when `bad` sectors (counted from 0)
    // could not be read.
    Bytes Expected(const std::set<std::uint64_t>& bad) const {
        Bytes expected = m_image.Bytes();
        for (std::uint64_t sector : bad) {
            auto at = expected.begin() + static_cast<std::ptrdiff_t>(sector * 512);
            std::fill(at, at + 512, 0);
            std::copy(kMarker.begin(), kMarker.end(), at);
        }
        return expected;
    }

    // The first sector where `got` differs from `want`, for messages.
    static std::string FirstDifference(const Bytes& got, const Bytes& want) {
        if (got.size() != want.size()) {
            return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
        }
        const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin());
        return mismatch.first == got.end() ? "none"
                                           : "sector " + std::to_string((mismatch.first - got.begin()) / 512);
    }

    std::string File(const std::string& name) const { return "'" + m_dir.File(name) + "'"; }

    TempDir m_dir;
    DiskImage m_image{kSectors};
    std::unique_ptr<FaultDiskMount> m_disk;
    DravelonProgram m_program{m_dir.File("config")};
    std::string m_output;
};

// Sector 9 shares its page with good sectors 8 and 10-15; 2047 and 2048 end one
// block and begin the next; 16383 is the disk's last sector.
TEST_F(BadSectorTest, MarkersExactlyAtTheBadSectors) {
    const std::set<std::uint64_t> bad = {9, 100, 2047, 2048, 16383};
    ASSERT_TRUE(m_disk->SetFaults("read-error 9,100,2047-2048,16383\n")) << m_disk->Problem();
    m_program.Settings({{"Disk Access/RetryCount", "2"}});
    const Bytes expected = Expected(bad);

    // A raw image is the sectors themselves; a compressed one is written back
    // out as raw by the program to be compared.
    for (const char* name : {"disk.img", "disk.ifc"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(m_program.Run("/dtf /i " + m_disk->Device() + " /o " + File(name), m_output), 1)
            << m_output;
        EXPECT_EQ(ListedBadSectors(m_output), (std::set<std::uint64_t>{10, 101, 2048, 2049, 16384}))
            << m_output;
        // Each bad sector was tried with its block, then RetryCount times alone.
        // (The start and the end of the disk are also read when the program
        // looks for file systems before the operation: those are not counted.)
        for (std::uint64_t sector : {100, 2047, 2048}) {
            EXPECT_EQ(m_disk->SectorCounts(sector).reads, 3u) << "sector " << sector;
        }
        ASSERT_TRUE(m_disk->SetFaults("read-error 9,100,2047-2048,16383\n")); // counts from 0 again
    }
    const Bytes raw = ReadWholeFile(m_dir.File("disk.img"));
    EXPECT_TRUE(raw == expected) << "first difference: " << FirstDifference(raw, expected);

    ASSERT_EQ(m_program.Run("/cfi /i " + File("disk.ifc"), m_output), 1) << m_output;
    EXPECT_NE(m_output.find("File content has been verified and is OK."), std::string::npos) << m_output;
    ASSERT_EQ(m_program.Run("/ftf /i " + File("disk.ifc") + " /o " + File("back.img"), m_output), 1)
        << m_output;
    const Bytes back = ReadWholeFile(m_dir.File("back.img"));
    EXPECT_TRUE(back == expected) << "first difference: " << FirstDifference(back, expected);
}

// A sector that fails its first reads and then reads well: the block read
// fails, and reading the sector alone succeeds if the retries reach the good
// read.
TEST_F(BadSectorTest, SectorThatRecoversIsReadWhenTheRetriesReachIt) {
    struct Case {
        int retryCount;
        int failingReads; // the block read counts as one
        bool marked;
    };
    const Case cases[] = {{2, 2, false}, {1, 2, true}, {10, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("RetryCount " + std::to_string(c.retryCount) + ", failing reads " +
                     std::to_string(c.failingReads));
        ASSERT_TRUE(m_disk->SetFaults("read-error 500 " + std::to_string(c.failingReads) + "\n"));
        m_program.Settings({{"Disk Access/RetryCount", std::to_string(c.retryCount)}});
        ASSERT_EQ(m_program.Run("/dtf /i " + m_disk->Device() + " /o " + File("r.img"), m_output), 1)
            << m_output;
        const Bytes expected = Expected(c.marked ? std::set<std::uint64_t>{500} : std::set<std::uint64_t>{});
        const Bytes got = ReadWholeFile(m_dir.File("r.img"));
        EXPECT_TRUE(got == expected) << "first difference: " << FirstDifference(got, expected);
        EXPECT_EQ(ListedBadSectors(m_output),
                  c.marked ? std::set<std::uint64_t>{501} : std::set<std::uint64_t>{})
            << m_output;
        EXPECT_EQ(m_disk->SectorCounts(500).reads,
                  static_cast<std::uint64_t>(std::min(c.failingReads + 1, 1 + c.retryCount)));
    }
}

TEST_F(BadSectorTest, WithoutReadBadSectorsTheReadFailsAndLeavesNoFile) {
    ASSERT_TRUE(m_disk->SetFaults("read-error 3000\n"));
    m_program.Settings({{"Disk Access/ReadBadSectors", "0"}});
    for (const char* name : {"off.img", "off.ifc"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_program.Run("/dtf /i " + m_disk->Device() + " /o " + File(name), m_output), 0)
            << m_output;
        // The block of sectors 2992 to 3007 failed as a whole.
        EXPECT_NE(m_output.find("Failed to read 8192 bytes at sector 2992 on " + m_disk->Device() + "."),
                  std::string::npos)
            << m_output;
        EXPECT_FALSE(platform::PathExists(m_dir.File(name)));
        EXPECT_EQ(m_disk->SectorCounts(3000).reads, 1u); // never read again alone
        ASSERT_TRUE(m_disk->SetFaults("read-error 3000\n"));
    }
}

// A read that fails keeps the image file it would have replaced: last
// night's image is not lost because tonight's disk has gone bad.
// Fails today: the old file is deleted with the unfinished new one.
TEST_F(BadSectorTest, FailedReadKeepsThePreviousImage) {
    for (const char* name : {"nightly.img", "nightly.ifc"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(m_disk->SetFaults(""));
        m_program.Settings();
        ASSERT_EQ(m_program.Run("/dtf /i " + m_disk->Device() + " /o " + File(name), m_output), 1)
            << m_output;
        const Bytes before = ReadWholeFile(m_dir.File(name));
        ASSERT_TRUE(m_disk->SetFaults("read-error 3000\n"));
        m_program.Settings({{"Disk Access/ReadBadSectors", "0"}});
        EXPECT_EQ(m_program.Run("/dtf /i " + m_disk->Device() + " /o " + File(name), m_output), 0)
            << m_output;
        EXPECT_TRUE(ReadWholeFile(m_dir.File(name)) == before) << "the previous image is gone or changed";
    }
}

// A write or an erase meets a sector it cannot write: it stops at that block,
// says where, and the disk holds the new bytes before it and its old ones from
// there on (the whole failed request stored nothing).
TEST_F(BadSectorTest, UnwritableSectorStopsTheWriteThere) {
    constexpr std::uint8_t kFill = 0xEE;
    // The disk's bytes as a raw image; it has no partition table, so its drive
    // type differs from the target's.
    m_image.Save(m_dir.File("source.img"));
    m_program.Settings({{"Confirmation/WarnDriveType", "0"}});
    struct Case {
        const char* operation;
        Bytes written;
    };
    const Case cases[] = {{"/ftd", m_image.Bytes()}, {"/eds", Bytes(kSectors * 512, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        WriteWholeFile(m_dir.File("target.disk"), Bytes(kSectors * 512, kFill));
        {
            FaultDiskMount target(m_dir.File("target.disk"));
            ASSERT_EQ(target.Problem(), "");
            ASSERT_TRUE(target.SetFaults("write-error 3000\n"));
            const std::string arguments = std::string(c.operation) == "/ftd"
                                              ? "/ftd /i " + File("source.img") + " /o " + target.Device()
                                              : "/eds /o " + target.Device();
            EXPECT_EQ(m_program.Run(arguments, m_output), 0) << m_output;
            EXPECT_NE(m_output.find("Failed to write 8192 bytes at sector 2992 on " + target.Device() + "."),
                      std::string::npos)
                << m_output;
        }
        const Bytes after = ReadWholeFile(m_dir.File("target.disk"));
        ASSERT_EQ(after.size(), kSectors * 512);
        const auto stop = static_cast<std::ptrdiff_t>(2992 * 512);
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + stop, c.written.begin()));
        EXPECT_TRUE(
            std::all_of(after.begin() + stop, after.end(), [](std::uint8_t b) { return b == kFill; }));
    }
}

} // namespace
