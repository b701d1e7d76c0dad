// SPDX-License-Identifier: GPL-3.0-or-later
// Writing downloaded disk images (raw images compressed by the standard tools,
// or packed in a zip archive) onto played drives, and reading every write back:
// the drive holds the image byte for byte, the questions and refusals of a raw
// image apply, a damaged or oversized image stops with a message that says how
// far the disk was written, and a drive that loses writes is caught.
#include "core/ops/writediskoperation.h"

#include "core/format/valueformatter.h"
#include "core/frontend/uitext.h"
#include "core/image/sourceformat.h"
#include "core/ops/operationcode.h"
#include "core/ops/readdiskoperation.h"
#include "core/records/badsectormarker.h"
#include "core/tasks/writedisktask.h"
#include "opsfixture.h"

#include <cstdlib>

namespace {

// Several blocks of a transfer (1 MiB), so that a write can stop part-way.
constexpr std::uint64_t kImageSectors = 8000;
constexpr std::uint64_t kUsedEnd = 6000; // the image's partition ends here
constexpr std::uint64_t kDriveSectors = 12000;
constexpr std::uint8_t kUntouched = 0xEE;

class CompressedWriteTest : public OpsFixture {
protected:
    void SetUp() override {
        DiskImage disk(kImageSectors);
        disk.Pattern(0, kImageSectors);
        std::fill(disk.Sector(0), disk.Sector(0) + 512, 0);
        disk.Entry(0, 0, 0x80, 0x0C, 63, kUsedEnd - 63);
        m_image = disk.Bytes();
        m_raw = m_dir.File("disk.img");
        WriteWholeFile(m_raw, m_image);
        // The drive is played from a file of its own, filled with a byte the
        // image never writes in whole sectors.
        const std::string file = m_dir.File("sdc.disk");
        WriteWholeFile(file, Bytes(kDriveSectors * 512, kUntouched));
        m_system.AddDisk("sdc", file);
    }

    // Makes `name` in the test's folder with a shell command that reads IN (a
    // raw image) and writes OUT.
    std::string Make(const std::string& name, const std::string& command, const std::string& in = "") {
        const std::string out = m_dir.File(name);
        const std::string line = "cd '" + m_dir.Path() + "' && IN='" + (in.empty() ? m_raw : in) + "' OUT='" +
                                 out + "' && " + command;
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
        return out;
    }

    struct Written {
        int status = 1; // the worker's result; 1 when it never ran
        TaskOutcome outcome = TaskOutcome::Refused;
        DifferingSectors differing;
    };

    // Prepares like the command line (no overwrite question) and runs the worker.
    Written Write(const std::string& path, TestContext& context, std::optional<bool> verify = std::nullopt) {
        Written result;
        WriteDiskRequest request;
        request.path = path;
        request.confirmOverwrite = false;
        request.verify = verify;
        CDiskDrive drive = Physical("/dev/sdc");
        WriteDiskTask task({context.ui, m_settings, RunOn(context, &result.status)});
        result.outcome = task.Run(request, GivenDrive(drive));
        result.differing = task.Differing();
        return result;
    }

    Bytes Drive() { return DeviceBytes("sdc"); }
    Bytes Untouched(std::uint64_t sectors) { return Bytes(sectors * 512, kUntouched); }

    Bytes m_image;
    std::string m_raw;
};

std::string Messages(const TestContext& context) {
    std::string all;
    for (const std::string& message : context.ui.messages) {
        all += message + "\n";
    }
    return all;
}

struct Kind {
    const char* name;
    const char* command;
};

// Every kind of download: the drive holds the image and nothing after it, and
// the verify phase has read it back.
TEST_F(CompressedWriteTest, EachFormatIsWrittenAndReadBack) {
    const Kind kinds[] = {
        {"xz", "xz -T2 --block-size=131072 -c \"$IN\" > \"$OUT\""},
        {"gzip", "gzip -c \"$IN\" > \"$OUT\""},
        {"zstd", "zstd -q -c \"$IN\" > \"$OUT\""},
        {"zstd without a size", "zstd -q -c < \"$IN\" > \"$OUT\""},
        {"bzip2", "bzip2 -c \"$IN\" > \"$OUT\""},
        {"zip", "ln -sf \"$IN\" os.img && zip -q \"$OUT\" os.img"},
    };
    int n = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = Make("download" + std::to_string(n++) + ".bin", kind.command);
        WriteWholeFile(m_system.Get("sdc").file, Untouched(kDriveSectors));
        TestContext context;
        const Written written = Write(path, context);
        ASSERT_EQ(written.status, 0) << Messages(context);
        EXPECT_EQ(written.outcome, TaskOutcome::Completed);
        const Bytes drive = Drive();
        EXPECT_TRUE(Part(drive, 0, m_image.size()) == m_image);
        EXPECT_TRUE(Part(drive, m_image.size(), drive.size()) == Untouched(kDriveSectors - kImageSectors));
        EXPECT_GT(context.Count(ProgressEvent::BlockDone, kPhaseVerifying), 0);
        EXPECT_GT(m_system.Get("sdc").directReads, 0);
    }
}

// Progress counts uncompressed bytes; without a recorded size its total is a
// guess that ends as the bytes written.
TEST_F(CompressedWriteTest, ProgressCountsTheDecodedBytes) {
    for (const char* command : {"zstd -q -c < \"$IN\" > \"$OUT\"", "xz -c \"$IN\" > \"$OUT\""}) {
        SCOPED_TRACE(command);
        const std::string path = Make("progress.bin", command);
        CImageFile image;
        ASSERT_TRUE(ReadFacts(path, image));
        image.Info().IgnoreUnusedSpace = 0;
        CDiskDrive drive = Physical("/dev/sdc");
        WriteDiskOperation operation(image, drive);
        TestContext context;
        ASSERT_EQ(operation.Run(context), 0) << Messages(context);
        EXPECT_EQ(operation.Counter().BytesDone(), m_image.size());
        EXPECT_EQ(operation.Counter().BytesTotal(), m_image.size());
    }
}

// The used-space setting applies to a compressed raw image as to a plain one.
TEST_F(CompressedWriteTest, UsedSectorsOnlyWhenTheSettingSaysSo) {
    m_settings.IgnoreUnusedSpaceWriteDisk = 1;
    for (const char* command : {"xz -c \"$IN\" > \"$OUT\"", "bzip2 -c \"$IN\" > \"$OUT\""}) {
        SCOPED_TRACE(command);
        WriteWholeFile(m_system.Get("sdc").file, Untouched(kDriveSectors));
        TestContext context;
        ASSERT_EQ(Write(Make("used.bin", command), context).status, 0) << Messages(context);
        const Bytes drive = Drive();
        EXPECT_TRUE(Part(drive, 0, kUsedEnd * 512) == Part(m_image, 0, kUsedEnd * 512));
        EXPECT_TRUE(Part(drive, kUsedEnd * 512, drive.size()) == Untouched(kDriveSectors - kUsedEnd));
    }
}

// Refused before anything is written: a recorded size larger than the drive, a
// recorded size that ends inside a sector, an archive with two images.
TEST_F(CompressedWriteTest, RefusalsBeforeWriting) {
    DiskImage large(kDriveSectors + 8);
    large.Pattern(0, kDriveSectors + 8);
    const std::string largeRaw = m_dir.File("large.img");
    large.Save(largeRaw);
    Bytes ragged = m_image;
    ragged.resize(ragged.size() + 100, 0x11);
    const std::string raggedRaw = m_dir.File("ragged.img");
    WriteWholeFile(raggedRaw, ragged);

    const std::string tooLarge = Make("large.img.xz", "xz -c \"$IN\" > \"$OUT\"", largeRaw);
    const std::string notWhole = Make("ragged.img.gz", "gzip -c \"$IN\" > \"$OUT\"", raggedRaw);
    const std::string two =
        Make("two.zip", "ln -sf \"$IN\" a.img && ln -sf \"$IN\" b.iso && zip -q \"$OUT\" a.img b.iso");
    const CValueFormatter size;
    const std::pair<std::string, std::string> cases[] = {
        {tooLarge,
         UiText(Msg::DriveTooSmall, size.Size(kDriveSectors * 512), size.Size((kDriveSectors + 8) * 512))},
        {notWhole, UiText(Msg::NotWholeSectors, notWhole, ragged.size(), 512u)},
        {two, UiText(Msg::ZipSeveralImages, two, "a.img, b.iso")},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        TestContext context;
        EXPECT_EQ(Write(path, context).outcome, TaskOutcome::Refused);
        EXPECT_EQ(context.ui.messages, std::vector<std::string>{message});
        EXPECT_EQ(m_system.Get("sdc").writeOpens, 0);
    }
}

// Without a recorded size the write goes to the end of the drive; an image
// that goes on past it has not been written whole.
TEST_F(CompressedWriteTest, UnrecordedSizeLargerThanTheDriveStopsAtItsEnd) {
    DiskImage large(kDriveSectors + 300);
    large.Pattern(0, kDriveSectors + 300);
    const std::string largeRaw = m_dir.File("large.img");
    large.Save(largeRaw);
    const std::string path = Make("large.img.zst", "zstd -q -c < \"$IN\" > \"$OUT\"", largeRaw);
    TestContext context;
    context.ui.answer = true; // an image without a partition table is of an "Unknown Disk"
    const Written written = Write(path, context);
    EXPECT_EQ(written.outcome, TaskOutcome::Failed);
    EXPECT_EQ(context.ui.messages,
              std::vector<std::string>{UiText(Msg::ImageLargerThanDisk, path, "/dev/sdc",
                                              CValueFormatter().Size(kDriveSectors * 512))});
    EXPECT_TRUE(Drive() == Part(large.Bytes(), 0, kDriveSectors * 512));
}

// A stream without a recorded size that ends inside a sector: found at its end.
TEST_F(CompressedWriteTest, UnrecordedSizeEndingInsideASector) {
    Bytes ragged = m_image;
    ragged.resize(ragged.size() + 100, 0x11);
    const std::string raggedRaw = m_dir.File("ragged.img");
    WriteWholeFile(raggedRaw, ragged);
    const std::string path = Make("ragged.img.bz2", "bzip2 -c \"$IN\" > \"$OUT\"", raggedRaw);
    TestContext context;
    EXPECT_EQ(Write(path, context).outcome, TaskOutcome::Failed);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_EQ(context.ui.messages[0].rfind(UiText(Msg::NotWholeSectors, path, ragged.size(), 512u), 0), 0u)
        << context.ui.messages[0];
}

// A damaged download stops the write: the message says the file is damaged and
// how far the disk was written, and what was written is the image's start.
TEST_F(CompressedWriteTest, DamagedDownloadSaysHowFarTheDiskWasWritten) {
    const Kind kinds[] = {
        {"gzip", "gzip -c \"$IN\" > \"$OUT\""},
        {"bzip2", "bzip2 -c \"$IN\" > \"$OUT\""},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = Make(std::string("cut.") + kind.name, kind.command);
        Bytes bytes = ReadWholeFile(path);
        bytes.resize(bytes.size() * 2 / 3);
        WriteWholeFile(path, bytes);
        WriteWholeFile(m_system.Get("sdc").file, Untouched(kDriveSectors));
        TestContext context;
        EXPECT_EQ(Write(path, context).outcome, TaskOutcome::Failed);
        ASSERT_EQ(context.ui.messages.size(), 1u);
        const std::string& message = context.ui.messages[0];
        EXPECT_EQ(message.rfind(path + " is damaged", 0), 0u) << message;
        EXPECT_NE(message.find("had been written to /dev/sdc when the write stopped."), std::string::npos)
            << message;
        // Whole blocks of the image's start, then the drive as it was.
        const Bytes drive = Drive();
        std::size_t same = 0;
        while (same < m_image.size() && drive[same] == m_image[same]) {
            ++same;
        }
        EXPECT_GT(same, 0u);
        EXPECT_LT(same, m_image.size());
        EXPECT_TRUE(Part(drive, same / 512 * 512, drive.size()) == Untouched(kDriveSectors - same / 512))
            << same;
    }
}

// One of the program's own image files under another name is found by its
// trailer, not taken for the bzip2 stream its data region begins with.
TEST_F(CompressedWriteTest, OwnImageUnderAnotherNameIsReadAsItself) {
    m_system.AddDisk("sdd", m_raw);
    TestContext reading;
    CDiskDrive source = Physical("/dev/sdd");
    CImageFile image;
    image.SetFileName(m_dir.File("copy.ifc"));
    image.SetCompressionMethod(0); // bzip2
    ReadDiskOperation read(source, image);
    ASSERT_EQ(read.Run(reading), 0);
    ASSERT_EQ(std::rename(m_dir.File("copy.ifc").c_str(), m_dir.File("copy.img").c_str()), 0);

    CImageFile renamed;
    ASSERT_TRUE(ReadFacts(m_dir.File("copy.img"), renamed));
    EXPECT_EQ(renamed.Kind(), kImageCompressed);
    EXPECT_EQ(renamed.Source(), SourceFormat::Container);
    EXPECT_EQ(renamed.FileInfo().CompressionAlgorithm, "bzip2");

    TestContext context;
    ASSERT_EQ(Write(m_dir.File("copy.img"), context).status, 0) << Messages(context);
    EXPECT_TRUE(Part(Drive(), 0, m_image.size()) == m_image);
}

// ---- Verify ----------------------------------------------------------------

// A drive that takes writes and loses them: the verify phase finds exactly the
// sectors lost, for every kind of image, and the write does not count as done.
TEST_F(CompressedWriteTest, VerifyFindsLostWrites) {
    const Kind kinds[] = {
        {"raw image", "cp \"$IN\" \"$OUT\""},
        {"xz", "xz -c \"$IN\" > \"$OUT\""},
    };
    int n = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = Make("lost" + std::to_string(n++) + ".img", kind.command);
        WriteWholeFile(m_system.Get("sdc").file, Untouched(kDriveSectors));
        m_system.Get("sdc").lostWrites = {100, 101, 7000};
        TestContext context;
        const Written written = Write(path, context);
        EXPECT_EQ(written.outcome, TaskOutcome::Failed);
        EXPECT_EQ(written.differing.Runs(), (std::vector<SectorRun>{{101, 2}, {7001, 1}}));
        ASSERT_EQ(context.ui.messages.size(), 1u);
        const std::string& message = context.ui.messages[0];
        EXPECT_EQ(message.rfind(UiText(Msg::VerifyMismatch, "/dev/sdc"), 0), 0u) << message;
        EXPECT_NE(message.find("\n101 - 102\t"), std::string::npos) << message;
        EXPECT_NE(message.find("\n7 001\t"), std::string::npos) << message;
        m_system.Get("sdc").lostWrites.clear();
    }
}

// Without verifying, the same drive passes: the choice of the request wins
// over the setting, and nothing is read back.
TEST_F(CompressedWriteTest, WithoutVerifyNothingIsReadBack) {
    m_system.Get("sdc").lostWrites = {100};
    TestContext context;
    const Written written = Write(m_raw, context, false);
    EXPECT_EQ(written.outcome, TaskOutcome::Completed);
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, kPhaseVerifying), 0);
    EXPECT_EQ(m_system.Get("sdc").directReads, 0);

    m_settings.VerifyWriteDisk = 0;
    TestContext asked;
    EXPECT_EQ(Write(m_raw, asked, true).outcome, TaskOutcome::Failed);
}

// Sectors the image could not keep hold the marker: what the drive makes of
// them is no fault of the write.
TEST_F(CompressedWriteTest, VerifyLeavesMarkerSectorsOut) {
    Bytes withMarker = m_image;
    FillBadSectorMarker(std::span(withMarker.data() + 50 * 512, 512));
    const std::string path = m_dir.File("marked.img");
    WriteWholeFile(path, withMarker);
    m_system.Get("sdc").lostWrites = {50};
    TestContext context;
    EXPECT_EQ(Write(path, context).outcome, TaskOutcome::Completed) << Messages(context);
    EXPECT_TRUE(Part(Drive(), 50 * 512, 51 * 512) == Untouched(1));
}

// Cancelled while reading back: the write stands, nothing is judged.
TEST_F(CompressedWriteTest, CancelDuringVerify) {
    m_system.Get("sdc").lostWrites = {7900};
    TestContext context;
    context.onPost = [&context](ProgressEvent event, std::uint32_t phase) {
        if (event == ProgressEvent::BlockDone && phase == kPhaseVerifying) {
            context.cancel = true;
        }
    };
    const Written written = Write(m_raw, context);
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.outcome, TaskOutcome::Cancelled);
    EXPECT_TRUE(context.ui.messages.empty()) << Messages(context);
    EXPECT_TRUE(written.differing.Empty());
}

} // namespace
