// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/verify/writtenchecksums.h"

#include "core/records/badsectormarker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// One GiB, 2^30 bytes.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Mixes in i >> 9, the index of the 512-byte sector, so that the same offset in different sectors
// holds different bytes.
Bytes Pattern(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 9));
    }
    return data;
}

// Records `written` in pieces of `writeBlock` bytes and compares `readBack` in
// pieces of `readBlock` bytes.
std::vector<SectorRun> Runs(WrittenChecksums& sums, const Bytes& written, const Bytes& readBack,
                            std::size_t writeBlock, std::size_t readBlock) {
    // Record returns false for data past the capacity; every piece here lies within it and must be
    // accepted.
    for (std::size_t at = 0; at < written.size(); at += writeBlock) {
        EXPECT_TRUE(sums.Record(written.data() + at, std::min(writeBlock, written.size() - at)));
    }
    // The read-back pieces may differ in size from the recorded ones, so Compare must carry
    // partial sectors and partial units across calls.
    for (std::size_t at = 0; at < readBack.size(); at += readBlock) {
        sums.Compare(readBack.data() + at, std::min(readBlock, readBack.size() - at));
    }
    // FinishComparing runs after the last Compare and before Differing. The "cut short" case shows
    // that recorded sectors that were never compared end up among the differing ones.
    sums.FinishComparing();
    return sums.Differing().Runs();
}

struct Case {
    const char* name;
    std::uint64_t capacity;
    std::size_t size;
    std::function<void(Bytes& written, Bytes& readBack)> change;
    std::vector<SectorRun> expected; // sectors counted from 1
};

TEST(WrittenChecksumsTest, FindsTheSectorsThatDiffer) {
    // Worked rows: byte 5 * 512 + 17 lies in sector index 5, reported as 6. At 64 GiB the unit is
    // 32 KiB, so byte 100000 falls in unit 100000 / 32768 = 3, sectors 192 to 255, reported from
    // 193. A 79-sector write leaves the second unit with sectors 64 to 78, reported as {65, 15}.
    const Case cases[] = {
        {"the same", 64u << 20, 1u << 20, [](Bytes&, Bytes&) {}, {}},
        {"one byte, small write: that sector",
         64u << 20,
         1u << 20,
         [](Bytes&, Bytes& r) { r[5 * 512 + 17] ^= 1; },
         {{6, 1}}},
        {"two sectors apart",
         64u << 20,
         1u << 20,
         [](Bytes&, Bytes& r) {
             r[0] ^= 1;
             r[2 * 512] ^= 1;
         },
         {{1, 1}, {3, 1}}},
        {"neighbours join one run",
         64u << 20,
         1u << 20,
         [](Bytes&, Bytes& r) {
             for (std::size_t s = 100; s < 104; ++s) {
                 r[s * 512 + 511] ^= 0x80;
             }
         },
         {{101, 4}}},
        // 64 GiB over at most 2^21 checksums: units of 32 KiB (64 sectors).
        {"large drive: the unit around the byte",
         64 * kGiB,
         1u << 20,
         [](Bytes&, Bytes& r) { r[100000] ^= 1; },
         {{193, 64}}},
        {"a read-back cut short: the rest",
         64u << 20,
         1u << 20,
         [](Bytes&, Bytes& r) { r.resize(r.size() - 4096); },
         {{2041, 8}}},
        {"last unit, partly written",
         64 * kGiB,
         79 * 512,
         [](Bytes&, Bytes& r) { r.back() ^= 1; },
         {{65, 15}}},
        {"zeros read back for data",
         64u << 20,
         8192,
         [](Bytes&, Bytes& r) { std::fill(r.begin(), r.end(), 0); },
         {{1, 16}}},
    };
    for (const Case& c : cases) {
        // Each case runs twice: once with aligned 4096-byte pieces, and once with 64 KiB writes
        // read back in 1536-byte pieces, which cross sector and unit boundaries.
        for (auto [writeBlock, readBlock] :
             {std::pair<std::size_t, std::size_t>{4096, 4096}, {65536, 1536}}) {
            SCOPED_TRACE(std::string(c.name) + ", written in " + std::to_string(writeBlock) + ", read in " +
                         std::to_string(readBlock));
            Bytes written = Pattern(c.size);
            Bytes readBack = written;
            c.change(written, readBack);
            WrittenChecksums sums(c.capacity, 512);
            EXPECT_EQ(Runs(sums, written, readBack, writeBlock, readBlock), c.expected);
        }
    }
}

// A sector the image could not keep holds the marker: what the drive gives
// back there is no fault of the write. A sector that only begins like one is
// data.
TEST(WrittenChecksumsTest, MarkerSectorsAreLeftOut) {
    // Sector 3 is filled with the whole marker, so garbage read back there is not reported. Sector
    // 9 only starts with the marker bytes and is ordinary data, so its flipped byte is reported as
    // sector 10.
    Bytes written = Pattern(16 * 512);
    FillBadSectorMarker(std::span(written.data() + 3 * 512, 512));
    std::memcpy(written.data() + 9 * 512, kBadSectorMarker.data(), kBadSectorMarker.size());
    Bytes readBack = written;
    std::fill_n(readBack.begin() + 3 * 512, 512, 0xEE);
    readBack[9 * 512 + 100] ^= 1;
    WrittenChecksums sums(64u << 20, 512);
    EXPECT_EQ(Runs(sums, written, readBack, 2048, 512), (std::vector<SectorRun>{{10, 1}}));
}

TEST(WrittenChecksumsTest, UnitsGrowWithTheDrive) {
    // The unit is at least one sector, and large enough that the capacity needs at most 2^21
    // units. 1 GiB / 2^21 = 512; one sector more doubles the unit to 1024; 8 GiB gives 4096; 2048
    // GiB gives 1 MiB. A 4096-byte sector raises the minimum to 4096.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0, 512}, {kGiB, 512}, {kGiB + 512, 1024}, {8 * kGiB, 4096}, {2048 * kGiB, 1u << 20},
    };
    for (const auto& [capacity, unit] : cases) {
        EXPECT_EQ(WrittenChecksums(capacity, 512).UnitSize(), unit) << capacity;
    }
    EXPECT_EQ(WrittenChecksums(kGiB, 4096).UnitSize(), 4096u);
}

TEST(WrittenChecksumsTest, RefusesWritesPastItsCapacity) {
    const Bytes data = Pattern(4096);
    // A second 4096-byte write would end at 8192, past the 6144-byte capacity. It is refused as a
    // whole, and no part of it is counted.
    WrittenChecksums sums(6144, 512);
    EXPECT_TRUE(sums.Record(data.data(), 4096));
    EXPECT_FALSE(sums.Record(data.data(), 4096));
    EXPECT_EQ(sums.BytesRecorded(), 4096u);
}

TEST(DifferingSectorsTest, ListsRunsLikeBadSectors) {
    // The arguments are 1-based runs, the sector size and the total sector count. 65 * 512 = 33280
    // bytes shows as 32.50 kB, 4096 sectors as 2.00 MB, and 65 / 4096 as 1.59 %. A run prints
    // first to last sector (2049 + 64 - 1 = 2112), with the byte offset (2049 - 1) * 512 =
    // 1048576. Thousands are grouped with spaces.
    const DifferingSectors list({{1, 1}, {2049, 64}}, 512, 4096);
    EXPECT_EQ(list.SectorCount(), 65u);
    EXPECT_EQ(list.Text(), "Differing Sectors\n"
                           "65 (32.50 kB) of 4 096 (2.00 MB), 1.59 %\n"
                           "Sectors\tOffset\n"
                           "1\t0 B (0 bytes)\n"
                           "2 049 - 2 112\t1.00 MB (1 048 576 bytes)");
}

} // namespace
