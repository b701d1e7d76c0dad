// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/diskdrive.h"
#include "core/drive/floppyformat.h"

#include "drivefixture.h"

#include <cerrno>
#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test starts with a 1474560-byte fd0 disk added to the fixture's device system. m_floppy
// refers to that device, so tests can set its errors and inspect the commands it received.
class FloppyTrackTest : public DriveFixture {
protected:
    FloppyTrackTest() : m_floppy(m_system.AddDisk("fd0", m_path, 1474560)) {}

    // Opens /dev/fd0 for reading and writing. A failure is reported with the drive's error text,
    // but the drive is still returned.
    CDiskDrive OpenFloppy() {
        CDiskDrive drive = Logical("/dev/fd0");
        EXPECT_EQ(drive.Open(kGenericRead | kGenericWrite), 0) << drive.Error().Text;
        return drive;
    }
    // Builds the expected ID fields: four bytes per sector (cylinder, head, sector number and the
    // size code 2), in the order given. A 0 in numbers stands for a sector renumbered to zero.
    static Bytes IdFields(std::uint8_t cylinder, std::uint8_t head, const std::vector<int>& numbers) {
        Bytes fields;
        for (int n : numbers) {
            fields.insert(fields.end(), {cylinder, head, static_cast<std::uint8_t>(n), 2});
        }
        return fields;
    }

    platform::TestDeviceSystem::Device& m_floppy;
};

TEST_F(FloppyTrackTest, HighDensityTrack) {
    FloppyFormatRequest request;
    // An 18-sector track without a bad-sector list fits the short 20-byte request; the tests below
    // show the 224-byte extended form.
    ASSERT_TRUE(BuildFormatRequest(2, 1, 80, 18, {}, request));
    EXPECT_EQ(request.ToBytes(), (Bytes{2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));

    CDiskDrive drive = OpenFloppy();
    ASSERT_EQ(drive.FormatTrack(2, 1, 80, 18, {}), 0) << drive.Error().Text;
    ASSERT_EQ(m_floppy.rawFormats.size(), 1u);
    const platform::FloppyFormatCommand& command = m_floppy.rawFormats[0];
    // FORMAT (MFM), head 1, 512-byte sectors, 18 sectors, gap 108, fill 0xF6.
    EXPECT_EQ(command.command, (std::array<std::uint8_t, 6>{0x4D, 0x04, 0x02, 18, 108, 0xF6}));
    EXPECT_EQ(command.idFields,
              IdFields(2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(command.rate, 0); // 500 kbit/s
    EXPECT_EQ(command.cylinder, 2u);
    // The raw command succeeded, so the drive did not switch to formatting through the driver.
    EXPECT_FALSE(drive.FormatsThroughDriver());
}

TEST_F(FloppyTrackTest, EightHundredKilobyteTrack) {
    FloppyFormatRequest request;
    ASSERT_TRUE(BuildFormatRequest(0, 0, 80, 10, {}, request));
    // The extended request is 224 bytes, with one sector number every two bytes from offset 24.
    Bytes expected(224, 0);
    expected[0] = 5; // F3_720_512
    expected[20] = 46;
    expected[22] = 10;
    for (int i = 0; i < 10; ++i) {
        expected[24 + 2 * i] = static_cast<std::uint8_t>(i + 1);
    }
    EXPECT_EQ(request.ToBytes(), expected);

    CDiskDrive drive = OpenFloppy();
    ASSERT_EQ(drive.FormatTrack(0, 0, 80, 10, {}), 0) << drive.Error().Text;
    ASSERT_EQ(m_floppy.rawFormats.size(), 1u);
    EXPECT_EQ(m_floppy.rawFormats[0].command, (std::array<std::uint8_t, 6>{0x4D, 0x00, 0x02, 10, 46, 0xF6}));
    EXPECT_EQ(m_floppy.rawFormats[0].idFields, IdFields(0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m_floppy.rawFormats[0].rate, 2); // 250 kbit/s
}

// The physical order puts each sector number two slots after its predecessor: 1 at slot 0, 2 at
// slot 2, up to 11 at slot 20. Sector 12 then wraps to slot 1.
TEST_F(FloppyTrackTest, DmfTrackIsInterleaved) {
    const std::vector<int> order = {1,  12, 2,  13, 3,  14, 4,  15, 5,  16, 6,
                                    17, 7,  18, 8,  19, 9,  20, 10, 21, 11};
    FloppyFormatRequest request;
    ASSERT_TRUE(BuildFormatRequest(79, 1, 80, 21, {}, request));
    Bytes expected(224, 0);
    expected[0] = 2; // F3_1Pt44_512
    // Cylinder 79 and head 1 each appear twice in the request, at offsets 4 and 8 and at 12 and
    // 16.
    expected[4] = expected[8] = 79;
    expected[12] = expected[16] = 1;
    expected[20] = 12;
    expected[22] = 21;
    for (std::size_t i = 0; i < order.size(); ++i) {
        expected[24 + 2 * i] = static_cast<std::uint8_t>(order[i]);
    }
    EXPECT_EQ(request.ToBytes(), expected);

    CDiskDrive drive = OpenFloppy();
    ASSERT_EQ(drive.FormatTrack(79, 1, 80, 21, {}), 0) << drive.Error().Text;
    ASSERT_EQ(m_floppy.rawFormats.size(), 1u);
    EXPECT_EQ(m_floppy.rawFormats[0].command, (std::array<std::uint8_t, 6>{0x4D, 0x04, 0x02, 21, 12, 0xF6}));
    EXPECT_EQ(m_floppy.rawFormats[0].idFields, IdFields(79, 1, order));
}

TEST_F(FloppyTrackTest, RecreatedBadSectorsGetNumberZero) {
    std::vector<std::uint32_t> bad(18, 0);
    // Marks the sectors at indices 3 and 17. Their entries become 0, while neighbours keep the
    // number index plus one; index 4, for example, stays 5.
    bad[3] = 1;
    bad[17] = 1;
    FloppyFormatRequest request;
    ASSERT_TRUE(BuildFormatRequest(0, 0, 80, 18, bad, request));
    Bytes bytes = request.ToBytes();
    ASSERT_EQ(bytes.size(), 224u); // a bad-sector list always asks for the extended request
    EXPECT_EQ(bytes[20], 108);
    EXPECT_EQ(bytes[24 + 2 * 3], 0);
    EXPECT_EQ(bytes[24 + 2 * 17], 0);
    EXPECT_EQ(bytes[24 + 2 * 4], 5);

    CDiskDrive drive = OpenFloppy();
    ASSERT_EQ(drive.FormatTrack(0, 0, 80, 18, bad), 0);
    EXPECT_EQ(m_floppy.rawFormats[0].idFields,
              IdFields(0, 0, {1, 2, 3, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0}));

    // A list without a marked sector still makes the request extended.
    ASSERT_TRUE(BuildFormatRequest(0, 0, 80, 18, std::vector<std::uint32_t>(18, 0), request));
    // Only the presence of the list counts, not whether it marks anything.
    EXPECT_EQ(request.ToBytes().size(), 224u);
}

// EOPNOTSUPP from the raw command makes the drive switch to the driver and stay switched, so the
// second track never tries the raw command.
TEST_F(FloppyTrackTest, KernelWithoutRawCommandsFormatsThroughTheDriver) {
    m_floppy.rawFormatError = EOPNOTSUPP;
    CDiskDrive drive = OpenFloppy();
    ASSERT_EQ(drive.FormatTrack(3, 1, 80, 18, {}), 0) << drive.Error().Text;
    ASSERT_EQ(drive.FormatTrack(4, 0, 80, 18, {}), 0);
    EXPECT_TRUE(drive.FormatsThroughDriver());
    EXPECT_TRUE(m_floppy.rawFormats.empty());
    ASSERT_EQ(m_floppy.driverFormats.size(), 2u);
    const platform::FloppyParameters expected{2880, 18, 2, 80, 0, 0x1B, 0x00, 0xCF, 0x6C};
    EXPECT_EQ(m_floppy.driverFormats[0].parameters, expected);
    EXPECT_EQ(m_floppy.driverFormats[0].cylinder, 3u);
    EXPECT_EQ(m_floppy.driverFormats[0].head, 1u);
    EXPECT_EQ(m_floppy.driverFormats[1].cylinder, 4u);
    // The DMF geometry has the small gap the driver interleaves for.
    ASSERT_EQ(drive.FormatTrack(0, 0, 80, 21, {}), 0);
    // The driver parameters follow each call's sector count, so one open drive can move from 18 to
    // 21 sectors per track.
    EXPECT_EQ(m_floppy.driverFormats[2].parameters.formatGap, 0x0C);
    EXPECT_EQ(m_floppy.driverFormats[2].parameters.sectorsPerTrack, 21u);
}

TEST_F(FloppyTrackTest, FormatFailures) {
    struct Case {
        int error;
        const char* message;
    };
    // Each errno from the device maps to its own message. Only the start is compared, so more text
    // may follow, and Code keeps the raw errno.
    const Case cases[] = {
        {EROFS, "The disk drive /dev/fd0 is write protected."},
        {ENOMEDIUM, "There is no media in /dev/fd0."},
        {EINVAL, "The disk drive /dev/fd0 does not support the requested command."},
        {EIO, "Failed to format track 7, head 1 on /dev/fd0."},
    };
    for (const Case& c : cases) {
        m_floppy.formatError = c.error;
        // A fresh drive is opened for each case; OpenFloppy still expects the open to succeed with
        // formatError set.
        CDiskDrive drive = OpenFloppy();
        EXPECT_EQ(drive.FormatTrack(7, 1, 80, 18, {}), -1);
        EXPECT_EQ(drive.Error().Text.compare(0, std::strlen(c.message), c.message), 0) << drive.Error().Text;
        EXPECT_EQ(drive.Error().Code, static_cast<std::uint32_t>(c.error));
    }
    m_floppy.formatError = 0;
    m_floppy.rawFormats.clear();
    CDiskDrive drive = OpenFloppy();
    // 19 sectors per track matches no supported geometry. The call fails before any command is
    // sent, with Code 0 because no system call failed.
    EXPECT_EQ(drive.FormatTrack(0, 0, 80, 19, {}), -1);
    EXPECT_EQ(drive.Error().Text,
              "Formatting floppy disks with 80 tracks and 19 sectors/track is unsupported.");
    EXPECT_EQ(drive.Error().Code, 0u);
    EXPECT_TRUE(m_floppy.rawFormats.empty());
}

TEST_F(FloppyTrackTest, OnlyFloppyDrivesAreFormattedOrVerified) {
    CDiskDrive stick = Logical("/dev/sdb1");
    ASSERT_EQ(stick.Open(kGenericRead | kGenericWrite), 0);
    // A stick is not a floppy drive. Both calls return 0 as no-ops even with the unsupported 19
    // sectors, and no direct read reaches sdb1.
    EXPECT_EQ(stick.FormatTrack(0, 0, 80, 19, {}), 0);
    EXPECT_EQ(stick.VerifyTrack(9216, 0, 0, 1, 18), 0);
    EXPECT_EQ(m_system.Get("sdb1").directReads, 0);
}

TEST_F(FloppyTrackTest, VerifyReadsTheTrackFromTheMedium) {
    CDiskDrive drive = OpenFloppy();
    // 9216 bytes is one 18-sector track. Cylinder 0, head 1 starts at sector (0*2+1)*18 = 18, the
    // position set here.
    ASSERT_EQ(drive.SetPosition(18 * 512), 0);
    EXPECT_EQ(drive.VerifyTrack(9216, 0, 1, 1, 18), 0);
    // The whole track is checked with a single direct read.
    EXPECT_EQ(m_floppy.directReads, 1);
    // Sector 40 lies on cylinder 1, head 0, which covers sectors (1*2+0)*18 = 36 through 53, so
    // the next verify fails.
    m_floppy.unreadable = {40};
    EXPECT_EQ(drive.VerifyTrack(9216, 1, 0, 1, 18), -1);
    const std::string message = "Failed to verify track 1, head 0 on /dev/fd0.\n";
    EXPECT_EQ(drive.Error().Text.compare(0, message.size(), message), 0) << drive.Error().Text;
}

} // namespace
