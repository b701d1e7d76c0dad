// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/writediskoperation.h"

#include "core/ops/readdiskoperation.h"
#include "core/records/badsectormarker.h"
#include "core/tasks/writedisktask.h"
#include "opsfixture.h"

#include <cerrno>

namespace {

class WriteDiskTest : public OpsFixture {
protected:
    // An image of /dev/<name> made by the read operation.
    std::string MakeImage(const std::string& name, const std::string& file, bool usedOnly = false) {
        TestContext context;
        CDiskDrive drive = Physical("/dev/" + name);
        drive.Info().IgnoreUnusedSpace = usedOnly ? 1 : 0;
        CImageFile image;
        image.SetFileName(m_dir.File(file));
        ReadDiskOperation read(drive, image);
        EXPECT_EQ(read.Run(context), 0);
        return m_dir.File(file);
    }

    // Prepares like the command line (no overwrite question) and runs the worker.
    int Write(const std::string& imagePath, CDiskDrive& drive, TestContext& context) {
        int rc = 1;
        WriteDiskRequest request;
        request.path = imagePath;
        request.confirmOverwrite = false;
        WriteDiskTask task({context.ui, m_settings, RunOn(context, &rc)});
        task.Run(request, GivenDrive(drive));
        return rc;
    }
};

TEST_F(WriteDiskTest, WritesTheImageBackExactly) {
    AddDisk("sdb", 3000);
    AddDisk("sdc", 3000);
    WriteWholeFile(m_system.Get("sdc").file, Bytes(3000 * 512, 0xEE));
    for (const char* file : {"back.ifc", "back.ifu", "back.img"}) {
        const std::string path = MakeImage("sdb", file);
        TestContext context;
        CDiskDrive target = Physical("/dev/sdc");
        ASSERT_EQ(Write(path, target, context), 0)
            << (context.ui.messages.empty() ? "" : context.ui.messages[0]);
        EXPECT_EQ(DeviceBytes("sdc"), DeviceBytes("sdb")) << file;
        EXPECT_GE(m_system.Get("sdc").rereads, 1);
        WriteWholeFile(m_system.Get("sdc").file, Bytes(3000 * 512, 0xEE));
    }
}

// An image of the used sectors only, onto a smaller drive: only those are
// written, the size check passes, and the sector count question is asked.
TEST_F(WriteDiskTest, UsedSectorsImageOntoSmallerDrive) {
    AddDisk("sdb", 6000, 2048);
    AddDisk("sdc", 3000, 2000);
    WriteWholeFile(m_system.Get("sdc").file, Bytes(3000 * 512, 0xEE));
    const std::string path = MakeImage("sdb", "used.ifc", true);
    m_settings.WarnSectors = 1;
    TestContext context;
    context.ui.answer = true;
    CDiskDrive target = Physical("/dev/sdc");
    ASSERT_EQ(Write(path, target, context), 0);
    ASSERT_EQ(context.ui.questions.size(), 1u);
    EXPECT_NE(context.ui.questions[0].find("Image File: 2 048 sectors\nDisk Drive: 3 000 sectors"),
              std::string::npos)
        << context.ui.questions[0];
    const Bytes written = DeviceBytes("sdc");
    EXPECT_EQ(Part(written, 0, 2048 * 512), Part(DeviceBytes("sdb"), 0, 2048 * 512));
    EXPECT_EQ(Part(written, 2048 * 512, written.size()), Bytes((3000 - 2048) * 512, 0xEE));
}

// A whole-disk image with IgnoreUnusedSpaceWriteDisk writes the used sectors only.
TEST_F(WriteDiskTest, WholeImageWrittenInPart) {
    AddDisk("sdb", 3000, 1024);
    AddDisk("sdc", 3000, 2000);
    WriteWholeFile(m_system.Get("sdc").file, Bytes(3000 * 512, 0xEE));
    const std::string path = MakeImage("sdb", "whole.ifu");
    m_settings.IgnoreUnusedSpaceWriteDisk = 1;
    TestContext context;
    CDiskDrive target = Physical("/dev/sdc");
    ASSERT_EQ(Write(path, target, context), 0);
    const Bytes written = DeviceBytes("sdc");
    EXPECT_EQ(Part(written, 0, 1024 * 512), Part(DeviceBytes("sdb"), 0, 1024 * 512));
    EXPECT_EQ(written[1024 * 512], 0xEE);
}

TEST_F(WriteDiskTest, RefusesAnImageTooLargeForTheDrive) {
    AddDisk("sdb", 3000);
    AddDisk("sdc", 2000, 1000);
    const std::string path = MakeImage("sdb", "big.ifc");
    TestContext context;
    CDiskDrive target = Physical("/dev/sdc");
    EXPECT_EQ(Write(path, target, context), 1);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_EQ(context.ui.messages[0],
              "The disk drive (1000.00 kB) is too small to fit the image file (1.46 MB).");
    EXPECT_EQ(m_system.Get("sdc").writeOpens, 0);
}

TEST_F(WriteDiskTest, DriveTypeQuestionNoStops) {
    AddDisk("sdb", 2000, 1000);
    AddDisk("sdc", 2000);
    const std::string path = MakeImage("sdb", "t.ifc", true);
    TestContext context;
    context.ui.answer = false;
    CDiskDrive target = Logical("/dev/sdc1");
    EXPECT_EQ(Write(path, target, context), 1);
    ASSERT_EQ(context.ui.questions.size(), 1u);
    EXPECT_NE(context.ui.questions[0].find("Image File: Physical Drive\nDisk Drive: Local Disk"),
              std::string::npos);
    EXPECT_EQ(m_system.Get("sdc1").writeOpens, 0);
}

// Mounted volumes are unmounted before anything is written; one that cannot be
// unmounted stops the operation with nothing written.
TEST_F(WriteDiskTest, UnmountsFirstAndStopsWhenBusy) {
    AddDisk("sdb", 2000);
    AddDisk("sdc", 2000);
    const std::string path = MakeImage("sdb", "m.ifc");
    auto& volume = m_system.Get("sdc1");
    volume.mountPoints = {"/media/stick"};
    volume.unmountError = EBUSY;
    {
        TestContext context;
        CDiskDrive target = Physical("/dev/sdc");
        EXPECT_LT(Write(path, target, context), 0);
        ASSERT_EQ(context.ui.messages.size(), 1u);
        EXPECT_EQ(context.ui.messages[0].rfind("Failed to dismount /dev/sdc1.", 0), 0u)
            << context.ui.messages[0];
        EXPECT_EQ(m_system.Get("sdc").writes, 0);
    }
    volume.unmountError = 0;
    {
        TestContext context;
        CDiskDrive target = Physical("/dev/sdc");
        ASSERT_EQ(Write(path, target, context), 0);
        EXPECT_EQ(volume.unmounted, (std::vector<std::string>{"/media/stick"}));
        EXPECT_EQ(context.ui.notes,
                  (std::vector<std::string>{"Unmounted /dev/sdc1 from /media/stick before writing."}));
        EXPECT_EQ(DeviceBytes("sdc"), DeviceBytes("sdb"));
    }
}

// The system keeps the old partition table while another program holds a
// partition open: the data is written all the same, and the user learns when
// the new partitions show. Any other failure of the re-read stays a failure.
TEST_F(WriteDiskTest, PartitionTableReReadRefused) {
    AddDisk("sdb", 2000);
    AddDisk("sdc", 2000);
    const std::string path = MakeImage("sdb", "r.ifc");
    struct Case {
        int error;
        bool completes;
        const char* message;
    };
    const Case cases[] = {
        {EBUSY, true,
         "The new partitions of /dev/sdc cannot be shown yet: another program holds a partition"},
        {EIO, false, "Failed to update partition information for /dev/sdc."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        WriteWholeFile(m_system.Get("sdc").file, Bytes(2000 * 512, 0xEE));
        m_system.Get("sdc").rereadError = c.error;
        TestContext context;
        CDiskDrive target = Physical("/dev/sdc");
        const int rc = Write(path, target, context);
        EXPECT_EQ(rc == 0, c.completes) << rc;
        ASSERT_EQ(context.ui.messages.size(), 1u);
        EXPECT_EQ(context.ui.messages[0].rfind(c.message, 0), 0u) << context.ui.messages[0];
        EXPECT_EQ(DeviceBytes("sdc"), DeviceBytes("sdb"));
    }
}

TEST_F(WriteDiskTest, WriteProtectedAndSystemDrivesAreNotWritten) {
    AddDisk("sdb", 2000);
    AddDisk("sdc", 2000);
    const std::string path = MakeImage("sdb", "p.ifc");
    const Bytes before = DeviceBytes("sdc");
    {
        m_system.Get("sdc").writeProtected = true;
        TestContext context;
        CDiskDrive target = Physical("/dev/sdc");
        EXPECT_LT(Write(path, target, context), 0);
        ASSERT_EQ(context.ui.messages.size(), 1u);
        EXPECT_EQ(context.ui.messages[0].rfind("The disk drive /dev/sdc is write protected.", 0), 0u);
        m_system.Get("sdc").writeProtected = false;
    }
    {
        m_system.systemPaths = {"/dev/sdc"};
        TestContext context;
        CDiskDrive target = Physical("/dev/sdc");
        EXPECT_LT(Write(path, target, context), 0);
        ASSERT_EQ(context.ui.messages.size(), 1u);
        EXPECT_EQ(context.ui.messages[0],
                  "For security reasons /dev/sdc is not allowed in any write operations.\n"
                  "Check the settings on how to change this.");
        EXPECT_EQ(m_system.Get("sdc").writeOpens, 0);
    }
    EXPECT_EQ(DeviceBytes("sdc"), before);
}

// The floppy passes, with an image whose sector 20 is a marker.
class FloppyWriteTest : public WriteDiskTest {
protected:
    void SetUp() override {
        AddFloppy("source.disk");
        // The image: the pattern disk with sector 20 marked, read as it is (so
        // that its CRC-32 covers the marker).
        Bytes disk = ReadWholeFile(m_dir.File("source.disk"));
        FillBadSectorMarker(std::span(disk.data() + 20 * 512, 512));
        WriteWholeFile(m_dir.File("source.disk"), disk);
        TestContext context;
        CDiskDrive source = Logical("/dev/fd0");
        CImageFile image;
        image.SetFileName(m_dir.File("floppy.ifu"));
        ReadDiskOperation read(source, image);
        ASSERT_EQ(read.Run(context), 0);
        m_source = ImageData(m_dir.File("floppy.ifu"));
        ASSERT_EQ(m_source, disk);
        // The target floppy starts filled with 0x55 so that unwritten sectors show.
        WriteWholeFile(m_system.Get("fd0").file, Bytes(2880 * 512, 0x55));
    }

    int WriteFloppy(TestContext& context) {
        CDiskDrive target = Logical("/dev/fd0");
        return Write(m_dir.File("floppy.ifu"), target, context);
    }

    Bytes m_source;
};

TEST_F(FloppyWriteTest, OnlyTheWritePassWithoutOptions) {
    TestContext context;
    ASSERT_EQ(WriteFloppy(context), 0);
    auto& floppy = m_system.Get("fd0");
    EXPECT_EQ(floppy.writes, 160); // one write per track
    EXPECT_TRUE(floppy.rawFormats.empty());
    EXPECT_TRUE(floppy.driverFormats.empty());
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, kPhaseWriting), 160);
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, kPhaseVerifying), 0);
    EXPECT_EQ(DeviceBytes("fd0"), m_source); // the marker too: nothing recreates it
}

TEST_F(FloppyWriteTest, FormatRecreateAndVerify) {
    const int directReadsBefore = m_system.Get("fd0").directReads;
    TestContext context;
    m_settings.FloppyFormatDisk = 1;
    m_settings.FloppyRecreateBad = 1;
    m_settings.FloppyVerifyWrite = 1;
    ASSERT_EQ(WriteFloppy(context), 0);
    auto& floppy = m_system.Get("fd0");
    ASSERT_EQ(floppy.rawFormats.size(), 160u);
    // Track 1 (sectors 18-35): its third position gets sector number 0.
    const std::vector<std::uint8_t>& ids = floppy.rawFormats[1].idFields;
    ASSERT_EQ(ids.size(), 18u * 4);
    EXPECT_EQ(ids[2 * 4 + 2], 0);
    EXPECT_EQ(ids[1 * 4 + 2], 2);
    EXPECT_EQ(floppy.rawFormats[0].idFields[2 * 4 + 2], 3);
    // Written in 159 whole tracks and 17 single sectors; sector 20 left alone.
    EXPECT_EQ(floppy.writes, 159 + 17);
    const Bytes disk = DeviceBytes("fd0");
    EXPECT_EQ(Part(disk, 20 * 512, 21 * 512), Bytes(512, 0x55));
    EXPECT_EQ(Part(disk, 0, 20 * 512), Part(m_source, 0, 20 * 512));
    EXPECT_EQ(Part(disk, 21 * 512, disk.size()), Part(m_source, 21 * 512, m_source.size()));
    // Each pass reports its tracks in its own phase, in order.
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, kPhaseFormatting), 160);
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, kPhaseWriting), 160);
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, kPhaseVerifying), 160);
    const auto posts = context.Posts();
    EXPECT_EQ(posts[1].second, kPhaseFormatting);
    EXPECT_EQ(posts[161].second, kPhaseWriting);
    EXPECT_EQ(posts[321].second, kPhaseVerifying);
    // Verifying read every track back from the medium but the marked sector.
    EXPECT_EQ(floppy.directReads - directReadsBefore, 159 + 17);
}

// A kernel without raw floppy commands formats through the driver, which cannot
// recreate the marked sector: the user is told once, and the passes go on.
TEST_F(FloppyWriteTest, DriverFormattingSaysSoOnce) {
    m_system.Get("fd0").rawFormatError = EOPNOTSUPP;
    TestContext context;
    m_settings.FloppyFormatDisk = 1;
    m_settings.FloppyRecreateBad = 1;
    ASSERT_EQ(WriteFloppy(context), 0);
    EXPECT_EQ(m_system.Get("fd0").driverFormats.size(), 160u);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_NE(context.ui.messages[0].find("cannot be recreated"), std::string::npos);
}

TEST_F(FloppyWriteTest, CancelSkipsTheLaterPasses) {
    TestContext context;
    m_settings.FloppyFormatDisk = 1;
    m_settings.FloppyVerifyWrite = 1;
    context.onPost = [&](ProgressEvent event, std::uint32_t) {
        if (event == ProgressEvent::BlockDone) {
            context.cancel = true;
        }
    };
    ASSERT_EQ(WriteFloppy(context), 0);
    EXPECT_EQ(m_system.Get("fd0").rawFormats.size(), 1u);
    EXPECT_EQ(m_system.Get("fd0").writes, 0);
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, kPhaseFormatting), 1);
}

TEST_F(FloppyWriteTest, WriteProtectedFloppy) {
    m_system.Get("fd0").writeProtected = true;
    TestContext context;
    m_settings.FloppyFormatDisk = 1;
    EXPECT_LT(WriteFloppy(context), 0);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_EQ(context.ui.messages[0].rfind("The disk drive /dev/fd0 is write protected.", 0), 0u);
    EXPECT_TRUE(m_system.Get("fd0").rawFormats.empty());
}

} // namespace
