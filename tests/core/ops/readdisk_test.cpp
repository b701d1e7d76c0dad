// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/readdiskoperation.h"

#include "core/codec/crc32.h"
#include "core/records/badsectormarker.h"
#include "opsfixture.h"
#include "platform/filesystem.h"
#include "vanishingdevices.h"

#include <cerrno>
#include <cstdlib>
#include <random>
#include <zlib.h>

namespace {

// Runs the read operation's worker directly, without a task or runner, so each test sees its
// return value, its progress posts and its bad sector list.
class ReadDiskTest : public OpsFixture {
protected:
    // Reads `drive` into `path` with the worker alone; returns its result.
    int Read(CDiskDrive& drive, const std::string& path, TestContext& context, std::int32_t method = 1) {
        CImageFile image;
        image.SetFileName(path);
        // The number goes to SetCompressionMethod as it stands: 1 with an .ifc name gives an RLE
        // file and 0 a bzip2 one, as the tests below check.
        image.SetCompressionMethod(method);
        image.FileInfo().Description = "read by a test";
        ReadDiskOperation operation(drive, image);
        const int rc = operation.Run(context);
        // Copied right after Run so that the list can still be checked once the image object is
        // gone on return.
        m_badSectors = image.BadSectors();
        if (rc != 0) {
            // Closes what the failed worker left open, as RunOn does for a task; the failure tests
            // then check that no image file remains.
            operation.CloseAfterFailure();
        }
        return rc;
    }

    // Set by each call of Read; empty until the first.
    std::vector<std::uint64_t> m_badSectors;
};

// The data region of a compressed file, unpacked by the bzip2 tool.
Bytes Bunzip2(const std::string& imagePath, const TempDir& dir) {
    // The facts give the data region's offsets in the trailer; without them there is nothing to
    // unpack.
    CImageFile image;
    if (!ReadFacts(imagePath, image)) {
        return {};
    }
    const Bytes file = ReadWholeFile(imagePath);
    // Only the data region is cut out, since the file's header and trailer are not part of the
    // bzip2 stream.
    WriteWholeFile(dir.File("region.bz2"), Part(file, image.Trailer().Data.start, image.Trailer().Data.end));
    // Needs the bzip2 tool on the PATH; the paths are quoted for the shell, and std::system gives
    // 0 only when bzip2 succeeds.
    const std::string command = "bzip2 -dc '" + dir.File("region.bz2") + "' > '" + dir.File("region") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadWholeFile(dir.File("region"));
}

TEST_F(ReadDiskTest, EveryKindHoldsTheDiskExactly) {
    AddDisk("sdb", 3000);
    const Bytes disk = DeviceBytes("sdb");
    struct Case {
        const char* file;
        std::int32_t method;
    };
    // The file name's extension chooses the kind: .img is a raw dump, .ifu holds the data
    // uncompressed and .ifc compressed with the given method.
    for (const Case& c : {Case{"disk.img", 1}, Case{"disk.ifu", 1}, Case{"rle.ifc", 1}, Case{"bz.ifc", 0}}) {
        TestContext context;
        CDiskDrive drive = Physical("/dev/sdb");
        const std::string path = m_dir.File(c.file);
        ASSERT_EQ(Read(drive, path, context, c.method), 0) << context.ui.messages.at(0);
        EXPECT_TRUE(context.ui.messages.empty());
        CImageFile image;
        if (std::string(c.file) == "disk.img") {
            EXPECT_EQ(ReadWholeFile(path), disk); // a raw dump, nothing else
            continue;
        }
        ASSERT_TRUE(ReadFacts(path, image));
        EXPECT_EQ(image.Info().SECTORSTOTAL, 3000u);
        EXPECT_EQ(image.FileInfo().Description, "read by a test");
        // The CRC-32 stored in the facts must equal zlib's CRC-32 over the whole disk, computed
        // independently here.
        EXPECT_EQ(image.FileInfo().Crc32, static_cast<std::uint32_t>(crc32(0, disk.data(), disk.size())));
        EXPECT_EQ(ImageData(path), disk) << c.file;
        const Bytes file = ReadWholeFile(path);
        if (std::string(c.file) == "disk.ifu") {
            // An uncompressed file must hold the disk bytes as they are between the trailer's data
            // offsets.
            EXPECT_EQ(Part(file, image.Trailer().Data.start, image.Trailer().Data.end), disk);
        }
        if (c.method == 0) {
            EXPECT_EQ(image.FileInfo().CompressionAlgorithm, "bzip2");
            EXPECT_EQ(Bunzip2(path, m_dir), disk);
        }
    }
}

// RLE blocks are encoded on all cores: the file holds exactly the stream a
// plain loop of WriteBlock writes, block after block, and the same CRC-32.
TEST_F(ReadDiskTest, RleBlocksEncodedInParallelMatchThePlainLoop) {
    auto& device = AddDisk("sdb", 4000);
    Bytes disk = DeviceBytes("sdb");
    // A fixed seed so that the random stretches, and with them the compressed streams, are the
    // same on every run.
    std::mt19937 rng(5);
    // Starts at 512 so that sector 0 with its partition table is kept.
    for (std::size_t i = 512; i < disk.size(); ++i) {
        // Stretches of one byte, of random bytes and of text, so that the
        // blocks' encoded sizes all differ.
        const std::size_t stretch = (i / 3000) % 3;
        disk[i] = stretch == 0   ? static_cast<std::uint8_t>(i / 3000)
                  : stretch == 1 ? static_cast<std::uint8_t>(rng())
                                 : static_cast<std::uint8_t>("run length "[i % 11]);
    }
    // Written back to the device's file so that the drive reads the altered bytes.
    WriteWholeFile(device.file, disk);
    TestContext context;
    CDiskDrive drive = Physical("/dev/sdb");
    // 4000 sectors are 2 048 000 bytes, which is 400 blocks of 5120 bytes.
    drive.Info().BUFFERSIZE = 5 * 1024; // hundreds of blocks in flight on every thread
    ASSERT_EQ(Read(drive, m_dir.File("parallel.ifc"), context, 1), 0) << context.ui.messages.at(0);

    // The reference file is written block by block with the same drive facts and partitions and
    // the same 5120-byte blocks, so that its block boundaries match the parallel run's.
    CImageFile plain;
    plain.SetFileName(m_dir.File("plain.ifc"));
    plain.SetCompressionMethod(1);
    ASSERT_EQ(plain.OpenFile(platform::File::WriteAccess), 0);
    ASSERT_EQ(plain.BeginWrite(&drive.Info(), &drive.Partitions(), nullptr), 0);
    // std::min keeps a short last block inside the disk; here 2 048 000 is a multiple of 5120, so
    // all 400 blocks are full.
    for (std::size_t at = 0; at < disk.size(); at += 5 * 1024) {
        std::size_t written = 0;
        ASSERT_EQ(
            plain.WriteBlock(disk.data() + at, std::min<std::size_t>(5 * 1024, disk.size() - at), written),
            0);
    }
    ASSERT_EQ(plain.EndWrite(), 0);
    // The facts are written after the stream has ended, so that they hold the CRC-32 that is
    // compared below.
    ASSERT_EQ(plain.WriteInfo(), 0);
    ASSERT_EQ(plain.CloseFile(), 0);

    CImageFile parallel;
    ASSERT_TRUE(ReadFacts(m_dir.File("parallel.ifc"), parallel));
    EXPECT_EQ(parallel.FileInfo().CompressionAlgorithm, "RLE");
    EXPECT_EQ(parallel.FileInfo().Crc32, static_cast<std::uint32_t>(crc32(0, disk.data(), disk.size())));
    // Both CRCs must also match each other, not just the disk.
    EXPECT_EQ(parallel.FileInfo().Crc32, plain.FileInfo().Crc32);
    const Bytes parallelFile = ReadWholeFile(m_dir.File("parallel.ifc"));
    const Bytes plainFile = ReadWholeFile(m_dir.File("plain.ifc"));
    // Only the data regions are compared: the parallel file carries the description set in Read
    // and the reference file does not, so the whole files differ.
    EXPECT_EQ(Part(parallelFile, parallel.Trailer().Data.start, parallel.Trailer().Data.end),
              Part(plainFile, plain.Trailer().Data.start, plain.Trailer().Data.end));
    EXPECT_EQ(ImageData(m_dir.File("parallel.ifc")), disk);
}

// 1000 sectors in blocks of 65536 bytes: eight blocks, the last of 104 sectors.
TEST_F(ReadDiskTest, BlocksAndTheShortLastOne) {
    // 65536 bytes is 128 sectors: 7 × 128 = 896, leaving 104 for the eighth block.
    AddDisk("sdb", 1000, 500);
    TestContext context;
    CDiskDrive drive = Physical("/dev/sdb");
    drive.Info().BUFFERSIZE = 65536;
    ASSERT_EQ(Read(drive, m_dir.File("d.ifu"), context), 0);
    // Starting and FinalUpdate come once each around the eight BlockDone posts.
    EXPECT_EQ(context.Count(ProgressEvent::Starting), 1);
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone), 8);
    EXPECT_EQ(context.Count(ProgressEvent::FinalUpdate), 1);
    EXPECT_EQ(ImageData(m_dir.File("d.ifu")), DeviceBytes("sdb"));
}

TEST_F(ReadDiskTest, UsedSectorsOnly) {
    AddDisk("sdb", 6000, 2048);
    TestContext context;
    CDiskDrive drive = Physical("/dev/sdb");
    // With the partition ending at sector 2048, the image stops there: 2048 sectors and 2048 × 512
    // = 1 048 576 bytes instead of 6000 sectors.
    drive.Info().IgnoreUnusedSpace = 1;
    ASSERT_EQ(Read(drive, m_dir.File("used.ifc"), context), 0);
    CImageFile image;
    ASSERT_TRUE(ReadFacts(m_dir.File("used.ifc"), image));
    EXPECT_EQ(image.Info().SECTORSTOTAL, 2048u);
    EXPECT_EQ(image.FileInfo().UncompressedSize, 2048u * 512);
    EXPECT_EQ(ImageData(m_dir.File("used.ifc")), Part(DeviceBytes("sdb"), 0, 2048 * 512));
}

// Sector 100 of a floppy cannot be read: with bad sectors kept the image holds a
// marker there, the list names sector 101, and the neighbours are intact.
TEST_F(ReadDiskTest, UnreadableSectorKeptAsMarker) {
    auto& floppy = AddFloppy();
    // Every read that touches sector 100 fails; with ReadBadSectors set the worker retries and
    // then keeps a marker instead of failing.
    floppy.unreadable = {100};
    TestContext context;
    context.options.ReadBadSectors = true;
    context.options.RetryCount = 2;
    CDiskDrive drive = Logical("/dev/fd0");
    // A logical floppy drive reads one track at a time: 18 sectors × 512 = 9216 bytes.
    ASSERT_EQ(drive.Info().BUFFERSIZE, 9216u);
    ASSERT_EQ(Read(drive, m_dir.File("floppy.ifc"), context), 0);
    EXPECT_EQ(m_badSectors, (std::vector<std::uint64_t>{101}));
    const Bytes data = ImageData(m_dir.File("floppy.ifc"));
    const Bytes disk = DeviceBytes("fd0");
    ASSERT_EQ(data.size(), disk.size());
    EXPECT_TRUE(IsBadSectorMarker(std::span(data.data() + 100 * 512, 512)));
    EXPECT_EQ(Part(data, 0, 100 * 512), Part(disk, 0, 100 * 512));
    EXPECT_EQ(Part(data, 101 * 512, data.size()), Part(disk, 101 * 512, disk.size()));
    // 160 tracks; the track of sector 100 also reported each of its 18 sectors.
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone), 160 + 18);
}

TEST_F(ReadDiskTest, UnreadableSectorFailsWhenNotKept) {
    auto& floppy = AddFloppy();
    floppy.unreadable = {100};
    TestContext context;
    context.options.ReadBadSectors = false;
    CDiskDrive drive = Logical("/dev/fd0");
    // A negative result is a failure; the one message names the whole track's read, not the single
    // sector.
    EXPECT_LT(Read(drive, m_dir.File("floppy.ifc"), context), 0);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    // The track holding sector 100 (sectors 90 to 107) starts at sector 90.
    EXPECT_EQ(context.ui.messages[0].rfind("Failed to read 9216 bytes at sector 90 on /dev/fd0.", 0), 0u)
        << context.ui.messages[0];
    // A failed read must not leave a partial image behind.
    EXPECT_FALSE(platform::PathExists(m_dir.File("floppy.ifc")));
}

// A drive that goes away is reported as gone, not read on as bad sectors.
TEST_F(ReadDiskTest, VanishedDriveStops) {
    AddDisk("sdb", 4000);
    // Wraps the played system so that reads stop delivering after readsBeforeGone of them.
    VanishingDeviceSystem vanishing(m_system);
    vanishing.readsBeforeGone = 3;
    TestContext context;
    context.options.ReadBadSectors = true;
    CDiskDrive drive(vanishing);
    ASSERT_EQ(drive.InitPhysical("/dev/sdb"), 0);
    ASSERT_EQ(drive.Refresh(), 0);
    drive.Info().BUFFERSIZE = 65536;
    // Armed only after InitPhysical and Refresh, so that their own reads of the device are not
    // counted.
    vanishing.Arm();
    EXPECT_LT(Read(drive, m_dir.File("gone.ifu"), context), 0);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_NE(context.ui.messages[0].find("is no longer there"), std::string::npos) << context.ui.messages[0];
    // Even with ReadBadSectors set, the missing blocks must not turn into bad sectors.
    EXPECT_TRUE(m_badSectors.empty());
    // At most one read beyond the three allowed: the one that found the device gone.
    EXPECT_LE(vanishing.Reads(), 3 + 1);
}

// A drive that delivers less than asked (here: its end comes early) gives zeros.
TEST_F(ReadDiskTest, MissingBytesAreZeros) {
    PlayedDisk disk(m_dir.File("short.disk"), 1500, 1000);
    // The device claims 2000 sectors while its file holds only 1500, so reads past sector 1500
    // deliver nothing.
    m_system.AddDisk("sdb", disk.path, 2000 * 512);
    TestContext context;
    CDiskDrive drive = Physical("/dev/sdb");
    // 64 sectors per block, so the early end falls inside a block.
    drive.Info().BUFFERSIZE = 64 * 512;
    ASSERT_EQ(Read(drive, m_dir.File("z.ifu"), context), 0);
    Bytes expected = ReadWholeFile(disk.path);
    expected.resize(2000 * 512, 0);
    EXPECT_EQ(ImageData(m_dir.File("z.ifu")), expected);
}

// A cancelled read stops early and leaves no file, and a file of that name as
// it was.
TEST_F(ReadDiskTest, CancelStopsAndLeavesNoFile) {
    AddDisk("sdb", 4000);
    TestContext context;
    // Cancels as soon as the first block is reported; cancel is atomic because onPost runs on the
    // posting thread.
    context.onPost = [&](ProgressEvent event, std::uint32_t) {
        if (event == ProgressEvent::BlockDone) {
            context.cancel = true;
        }
    };
    CDiskDrive drive = Physical("/dev/sdb");
    drive.Info().BUFFERSIZE = 65536;
    // A cancelled run is not a failure: the worker returns 0.
    ASSERT_EQ(Read(drive, m_dir.File("c.ifu"), context), 0);
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone), 1);
    EXPECT_FALSE(platform::PathExists(m_dir.File("c.ifu")));
    const Bytes previous(100, 0x42);
    WriteWholeFile(m_dir.File("c.ifu"), previous);
    // The context still has cancel set from the first run, so this run is cancelled too and must
    // leave the existing file untouched.
    ASSERT_EQ(Read(drive, m_dir.File("c.ifu"), context), 0);
    EXPECT_EQ(ReadWholeFile(m_dir.File("c.ifu")), previous);
}

TEST_F(ReadDiskTest, FolderThatDoesNotExist) {
    AddDisk("sdb", 1000);
    TestContext context;
    CDiskDrive drive = Physical("/dev/sdb");
    EXPECT_LT(Read(drive, m_dir.File("missing/d.ifu"), context), 0);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    // rfind(..., 0) == 0 checks only that the message begins with this text.
    EXPECT_EQ(context.ui.messages[0].rfind("Failed to open " + m_dir.File("missing/d.ifu") + ".", 0), 0u);
}

} // namespace
