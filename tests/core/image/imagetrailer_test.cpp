// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagetrailer.h"

#include <gtest/gtest.h>

namespace {

// ToBytes writes 164 bytes. Six regions of two 8-byte little-endian fields fill bytes 0–95, 64
// reserved zero bytes fill 96–159, then come one byte each for Kind and Version and two signature
// bytes. Stub.end = 0x1000 lands at bytes 8–9 as 00 10.
TEST(ImageTrailerTest, BytesAreLittleEndianInFieldOrder) {
    ImageTrailer t;
    t.Stub = {0, 0x1000};
    t.Data = {0x1000, 0x2000};
    t.DriveInfo = {0x2000, 0x2100};
    t.PartitionInfo = {0x2100, 0x2200};
    t.FileInfo = {0x2200, 0x2300};
    t.SelfExeSettings = {0x2300, 0x0102030405060708ull};
    t.Kind = 3;
    t.Signature = ImageTrailer::kSignature;
    auto bytes = t.ToBytes();
    ASSERT_EQ(bytes.size(), 164u);
    EXPECT_EQ(bytes[8], 0x00);
    EXPECT_EQ(bytes[9], 0x10);
    // SelfExeSettings.end fills bytes 88–95, lowest byte first, so 0x0102030405060708 starts with
    // 0x08 and ends with 0x01.
    EXPECT_EQ(bytes[88], 0x08);
    EXPECT_EQ(bytes[95], 0x01);
    for (int i = 96; i < 160; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(bytes[160], 3);
    // Version is never set in this test, yet its byte reads 3.
    EXPECT_EQ(bytes[161], 3);
    EXPECT_EQ(bytes[162], 0x66);
    EXPECT_EQ(bytes[163], 0xBB);
    // FromBytes restores every field, so the trailer survives a write and a read unchanged.
    EXPECT_EQ(ImageTrailer::FromBytes(bytes), t);
}

// ResetOffsets empties the regions and zeroes Reserved. It keeps Kind and Signature and sets
// Version to 3 whatever it held before, 1 here.
TEST(ImageTrailerTest, ResetKeepsKindAndSignature) {
    ImageTrailer t;
    t.Data = {5, 6};
    t.Reserved[3] = 1;
    t.Kind = 2;
    t.Version = 1;
    t.Signature = ImageTrailer::kSignature;
    t.ResetOffsets();
    EXPECT_TRUE(t.Data.Empty());
    EXPECT_EQ(t.Reserved[3], 0);
    EXPECT_EQ(t.Kind, 2);
    EXPECT_EQ(t.Version, 3);
    EXPECT_EQ(t.Signature, ImageTrailer::kSignature);
}

// RegionsWithin(size) holds only if no region ends past size and no region ends before its start.
// DriveInfo ends at 200, so a size of 199 fails, and {300, 250} fails even inside 1000 bytes.
TEST(ImageTrailerTest, RegionsWithin) {
    ImageTrailer t;
    t.Data = {0, 100};
    t.DriveInfo = {100, 200};
    EXPECT_TRUE(t.RegionsWithin(200));
    EXPECT_FALSE(t.RegionsWithin(199));
    t.FileInfo = {300, 250}; // end before start
    EXPECT_FALSE(t.RegionsWithin(1000));
}

} // namespace
