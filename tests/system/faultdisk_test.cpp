// SPDX-License-Identifier: GPL-3.0-or-later
// The fault disk itself, through the kernel: a loop device over the served file
// fails exactly the sectors its rules name, nothing of the page cache hides or
// spreads a fault for a reader that goes around the cache, faults can pass,
// and writes fail, vanish or change as told. Judged against the backing file,
// read directly.
#include "faultdiskmount.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr std::uint64_t kSectors = 256;

struct AlignedFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using AlignedBytes = std::unique_ptr<std::uint8_t, AlignedFree>;

AlignedBytes Aligned(std::size_t size) {
    return AlignedBytes(static_cast<std::uint8_t*>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096)));
}

class FaultDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = FaultDisksUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        m_backing = m_dir.File("backing.disk");
        DiskImage(kSectors).Pattern(0, kSectors).Save(m_backing);
        m_disk = std::make_unique<FaultDiskMount>(m_backing);
        ASSERT_EQ(m_disk->Problem(), "");
        m_fd = ::open(m_disk->Device().c_str(), O_RDWR | O_DIRECT | O_CLOEXEC);
        ASSERT_GE(m_fd, 0) << std::strerror(errno);
    }
    void TearDown() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    // A read or write of `count` sectors at `sector` past the page cache: 0 or
    // the errno.
    int ReadSectors(std::uint64_t sector, std::size_t count, std::uint8_t* into) {
        ssize_t n = ::pread(m_fd, into, count * 512, static_cast<off_t>(sector * 512));
        return n < 0 ? errno : (n == static_cast<ssize_t>(count * 512) ? 0 : -1);
    }
    int WriteSectors(std::uint64_t sector, std::size_t count, const std::uint8_t* from) {
        ssize_t n = ::pwrite(m_fd, from, count * 512, static_cast<off_t>(sector * 512));
        return n < 0 ? errno : (n == static_cast<ssize_t>(count * 512) ? 0 : -1);
    }
    std::vector<std::uint8_t> BackingSector(std::uint64_t sector) {
        std::vector<std::uint8_t> all = ReadWholeFile(m_backing);
        return std::vector<std::uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(sector * 512),
                                         all.begin() + static_cast<std::ptrdiff_t>((sector + 1) * 512));
    }
    static std::vector<std::uint8_t> PatternSector(std::uint64_t sector) {
        std::vector<std::uint8_t> bytes(512);
        for (std::size_t i = 0; i < 512; ++i) {
            bytes[i] = DiskImage::PatternByte(sector, i);
        }
        return bytes;
    }

    TempDir m_dir;
    std::string m_backing;
    std::unique_ptr<FaultDiskMount> m_disk;
    int m_fd = -1;
};

TEST_F(FaultDiskTest, BadSectorsFailAloneAroundThePageCache) {
    // Sector 9 shares its 4 KiB page with sectors 8 to 15.
    ASSERT_TRUE(m_disk->SetFaults("read-error 9,40-41\n")) << m_disk->Problem();
    AlignedBytes buffer = Aligned(4096);
    for (std::uint64_t sector = 8; sector < 16; ++sector) {
        SCOPED_TRACE(sector);
        for (int round = 0; round < 2; ++round) {
            if (sector == 9) {
                EXPECT_EQ(ReadSectors(sector, 1, buffer.get()), EIO);
            } else {
                ASSERT_EQ(ReadSectors(sector, 1, buffer.get()), 0);
                EXPECT_EQ(std::vector<std::uint8_t>(buffer.get(), buffer.get() + 512), PatternSector(sector));
            }
        }
    }
    // Every read reached the disk: none was answered from a cache.
    EXPECT_EQ(m_disk->SectorCounts(9).reads, 2u);
    EXPECT_EQ(m_disk->SectorCounts(9).failedReads, 2u);
    // A request that touches a bad sector fails as a whole, as on a disk.
    EXPECT_EQ(ReadSectors(8, 8, buffer.get()), EIO);
    EXPECT_EQ(ReadSectors(39, 2, buffer.get()), EIO);
    EXPECT_EQ(ReadSectors(42, 2, buffer.get()), 0);
    // Through the page cache the whole page around a bad sector fails: why the
    // program reads unreadable blocks again past it.
    const int cached = ::open(m_disk->Device().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(cached, 0);
    std::uint8_t one[512];
    EXPECT_LT(::pread(cached, one, 512, 8 * 512), 0);
    ::close(cached);
    // Rules are replaced, not added to.
    ASSERT_TRUE(m_disk->SetFaults("read-error 40\n"));
    EXPECT_EQ(ReadSectors(9, 1, buffer.get()), 0);
    EXPECT_EQ(m_disk->SectorCounts(9).reads, 0u); // no longer named, no longer counted
}

TEST_F(FaultDiskTest, FaultThatPasses) {
    ASSERT_TRUE(m_disk->SetFaults("read-error 20 2\nwrite-error 21 1\n"));
    AlignedBytes buffer = Aligned(512);
    EXPECT_EQ(ReadSectors(20, 1, buffer.get()), EIO);
    EXPECT_EQ(ReadSectors(20, 1, buffer.get()), EIO);
    ASSERT_EQ(ReadSectors(20, 1, buffer.get()), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.get(), buffer.get() + 512), PatternSector(20));
    const FaultDiskMount::Counts counts = m_disk->SectorCounts(20);
    EXPECT_EQ(counts.reads, 3u);
    EXPECT_EQ(counts.failedReads, 2u);

    std::memset(buffer.get(), 0xA5, 512);
    EXPECT_EQ(WriteSectors(21, 1, buffer.get()), EIO);
    EXPECT_EQ(BackingSector(21), PatternSector(21));
    ASSERT_EQ(WriteSectors(21, 1, buffer.get()), 0);
    EXPECT_EQ(BackingSector(21), std::vector<std::uint8_t>(512, 0xA5));
}

// What becomes of one write of four sectors, two of which the disk treats
// specially: a failure stores nothing, a dropped sector keeps its old bytes, a
// changed one gets its first byte inverted; the rest is stored.
TEST_F(FaultDiskTest, WritesThatFailVanishOrChange) {
    enum Sector { Old, New, Changed };
    struct Case {
        const char* rules;
        int result;
        Sector sectors[4]; // sectors 100 to 103 afterwards
    };
    const Case cases[] = {
        {"write-error 101", EIO, {Old, Old, Old, Old}},
        {"write-drop 101-102", 0, {New, Old, Old, New}},
        {"write-change 102", 0, {New, New, Changed, New}},
    };
    AlignedBytes data = Aligned(4 * 512);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        DiskImage(kSectors).Pattern(0, kSectors).Save(m_backing);
        ASSERT_TRUE(m_disk->SetFaults(c.rules));
        std::memset(data.get(), 0x3C, 4 * 512);
        EXPECT_EQ(WriteSectors(100, 4, data.get()), c.result);
        EXPECT_EQ(::fdatasync(m_fd), 0);
        for (std::uint64_t i = 0; i < 4; ++i) {
            std::vector<std::uint8_t> expected(512, 0x3C);
            if (c.sectors[i] == Old) {
                expected = PatternSector(100 + i);
            } else if (c.sectors[i] == Changed) {
                expected[0] = static_cast<std::uint8_t>(~0x3C);
            }
            EXPECT_EQ(BackingSector(100 + i), expected) << "sector " << 100 + i;
        }
    }
    EXPECT_FALSE(m_disk->SetFaults("read-error 7 0\n")); // zero times is no fault
    EXPECT_FALSE(m_disk->SetFaults("write-drop 7 2\n")); // drops are for good
    EXPECT_FALSE(m_disk->SetFaults("read-eror 7\n"));
}

} // namespace
