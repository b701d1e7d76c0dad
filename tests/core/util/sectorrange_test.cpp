// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/util/sectorrange.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Tests SectorRange, a run of sectors given by start, count and sector size, against tables of
// expected values. The tables cover byte offsets, lengths and ends, rounding a byte span down to
// whole sectors, half-open containment, intersection, cutting whole-sector blocks off the front,
// single sectors, and whether the byte end fits in 64 bits. Each test walks a Case array and
// streams the start, and often the count, into the failure message so a failing row can be told
// apart. kMax, the largest 64-bit value, is used for the overflow limits.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Byte values are sector numbers times the sector size, e.g. {63, 1, 512}: offset 63 * 512 =
// 32256, length 512, end 64 * 512 = 32768. In the last row 2^32 sectors of 512 bytes give 2^41 =
// 0x200'0000'0000, which needs a full 64-bit product.
TEST(SectorRangeTest, ByteConversions) {
    struct Case {
        SectorRange range;
        std::uint64_t offset, length, end;
    };
    const Case cases[] = {
        {{0, 0, 512}, 0, 0, 0},
        {{63, 1, 512}, 32256, 512, 32768},
        {{16, 4, 2048}, 32768, 8192, 40960},
        {{1, 3, 4096}, 4096, 12288, 16384},
        // Beyond 32 bits in both sectors and bytes: nothing may be cut to 32 bits.
        {{0x1'0000'0000, 0x1'0000'0000, 512}, 0x200'0000'0000, 0x200'0000'0000, 0x400'0000'0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.range.ByteOffset(), c.offset) << c.range.Start();
        EXPECT_EQ(c.range.ByteLength(), c.length) << c.range.Start();
        EXPECT_EQ(c.range.ByteEnd(), c.end) << c.range.Start();
        // End is the first sector after the range, so an empty range has End equal to Start.
        EXPECT_EQ(c.range.End(), c.range.Start() + c.range.Count()) << c.range.Start();
    }
}

// Start and count are each divided by the sector size and rounded down on their own; the end is
// not rounded separately. So {1023, 1023, 512} gives start 1023 / 512 = 1 and count 1023 / 512 =
// 1, while {511, 511, 512} gives an empty range at sector 0.
TEST(SectorRangeTest, FromBytesRoundsStartAndLengthDown) {
    struct Case {
        std::uint64_t offset, length;
        std::uint32_t sectorSize;
        SectorRange expected;
    };
    const Case cases[] = {
        {0, 65536, 512, {0, 128, 512}},
        {65536, 4096, 2048, {32, 2, 2048}},
        {1023, 1023, 512, {1, 1, 512}}, // the sector holding byte 1023; one whole sector in 1023 bytes
        {511, 511, 512, {0, 0, 512}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SectorRange::FromBytes(c.offset, c.length, c.sectorSize), c.expected) << c.offset;
    }
}

// For a single sector the range is half-open, so 100 through 149 are inside and 150 is not.
TEST(SectorRangeTest, ContainsCountsTheEndOut) {
    const SectorRange range(100, 50, 512);
    EXPECT_FALSE(range.Contains(std::uint64_t{99}));
    EXPECT_TRUE(range.Contains(std::uint64_t{100}));
    EXPECT_TRUE(range.Contains(std::uint64_t{149}));
    EXPECT_FALSE(range.Contains(std::uint64_t{150}));

    struct Case {
        SectorRange inner;
        bool contained;
    };
    // An inner range must start no earlier and end no later than this one. An empty range at the
    // end sector 150 still counts as contained, one at 151 does not, and {99, 2} fails because it
    // starts before the range.
    const Case cases[] = {
        {{100, 50, 512}, true}, {{120, 10, 512}, true},  {{149, 1, 512}, true}, {{99, 2, 512}, false},
        {{149, 2, 512}, false}, {{0, 1000, 512}, false}, {{150, 0, 512}, true}, {{151, 0, 512}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(range.Contains(c.inner), c.contained) << c.inner.Start() << "+" << c.inner.Count();
    }
}

// The result starts at the later of the two starts and reaches the earlier of the two ends, e.g.
// {0, 100} with {50, 100} gives 50 to 100, count 50. When the ranges do not overlap the count is 0
// and the start is still the later start, as in {500, 0}.
TEST(SectorRangeTest, Intersect) {
    struct Case {
        SectorRange a, b, expected;
    };
    const Case cases[] = {
        {{0, 100, 512}, {50, 100, 512}, {50, 50, 512}},
        {{50, 100, 512}, {0, 100, 512}, {50, 50, 512}},
        {{0, 100, 512}, {10, 20, 512}, {10, 20, 512}},
        // Touching and apart: nothing in common.
        {{0, 100, 512}, {100, 5, 512}, {100, 0, 512}},
        {{0, 10, 512}, {500, 5, 512}, {500, 0, 512}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersect(c.b), c.expected) << c.a.Start() << " with " << c.b.Start();
    }
}

// SplitBlock removes the first block from `rest` and returns it. A block holds blockBytes /
// sectorSize sectors, but at least one: 1500 / 512 gives 2, and 512 / 2048 gives 0, raised to 1.
TEST(SectorRangeTest, SplitBlockWalksTheRangeInWholeSectors) {
    struct Case {
        SectorRange range;
        std::uint64_t blockBytes;
        std::vector<SectorRange> blocks;
    };
    const Case cases[] = {
        // The last block holds the rest.
        {{10, 5, 512}, 1024, {{10, 2, 512}, {12, 2, 512}, {14, 1, 512}}},
        {{0, 4, 512}, 2048, {{0, 4, 512}}},
        // A block size that is no whole number of sectors takes the sectors that fit.
        {{0, 5, 512}, 1500, {{0, 2, 512}, {2, 2, 512}, {4, 1, 512}}},
        // A block smaller than a sector still takes one.
        {{7, 2, 2048}, 512, {{7, 1, 2048}, {8, 1, 2048}}},
        {{3, 0, 512}, 4096, {}},
    };
    for (const Case& c : cases) {
        SectorRange rest = c.range;
        std::vector<SectorRange> blocks;
        // The size bound ends the loop after at most one extra block, so a SplitBlock that never
        // shrinks `rest` fails the comparison instead of looping forever.
        while (!rest.Empty() && blocks.size() <= c.blocks.size()) {
            blocks.push_back(rest.SplitBlock(c.blockBytes));
        }
        EXPECT_EQ(blocks, c.blocks) << c.range.Start() << "+" << c.range.Count() << " by " << c.blockBytes;
        // Once every block is taken, `rest` is empty and sits at the original end.
        EXPECT_EQ(rest.Start(), c.range.End());
    }
}

TEST(SectorRangeTest, SectorIsOneSectorOfTheRange) {
    // Sector(i) is the one-sector range at Start() + i. The last index, 17 of 18, must end exactly
    // where the block ends.
    const SectorRange block(1000, 18, 512);
    EXPECT_EQ(block.Sector(0), SectorRange(1000, 1, 512));
    EXPECT_EQ(block.Sector(17).ByteOffset(), 1017u * 512);
    EXPECT_EQ(block.Sector(17).ByteEnd(), block.ByteEnd());
}

TEST(SectorRangeTest, FitsInBytesAtTheLimit) {
    // lastWhole is the largest sector count whose byte size, count * 512, is still at most kMax.
    const std::uint64_t lastWhole = kMax / 512; // sectors of 512 bytes below 2^64
    struct Case {
        SectorRange range;
        bool fits;
    };
    // What must fit is the end, (start + count) * size. {lastWhole - 1, 1} ends at lastWhole and
    // fits, while {lastWhole, 1} ends one sector later and does not. For {kMax, 1} the sector sum
    // itself passes 64 bits. A sector size of 0 is never accepted.
    const Case cases[] = {
        {{0, lastWhole, 512}, true},     {{0, lastWhole + 1, 512}, false},
        {{lastWhole - 1, 1, 512}, true}, {{lastWhole, 1, 512}, false},
        {{kMax, 1, 512}, false}, // the end itself does not fit 64 bits
        {{kMax / 4096, 0, 4096}, true},  {{0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.range.FitsInBytes(), c.fits) << c.range.Start() << "+" << c.range.Count();
    }
}

} // namespace
