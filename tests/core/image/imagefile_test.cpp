// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagefile.h"

#include "core/util/bytes.h"
#include "imagefiletestdata.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Kind() comes from the file name's last four characters, compared without regard to case. ".ifu"
// gives 1, ".ifc" gives 2 and ".exe" gives 3. Any other ending gives 0, as do "disk.ifc.bak", the
// three-character "ifc" and the empty name. SetFileName accepts every one of these names, and
// FileName() returns it unchanged.
TEST(ImageFileKindTest, FollowsTheLastFourCharacters) {
    struct Case {
        const char* path;
        std::uint8_t kind;
    } cases[] = {
        {"/x/disk.ifu", 1},     {"/x/disk.IFC", 2}, {"/x/disk.ifc", 2},
        {"/x/Disk.EXE", 3},     {"/x/disk.img", 0}, {"/x/disk.iso", 0},
        {"/x/disk.ifc.bak", 0}, {"ifc", 0},         {"", 0},
        {"/x/disk.iFu", 1},
    };
    for (const Case& c : cases) {
        CImageFile image;
        EXPECT_EQ(image.SetFileName(c.path), 0);
        EXPECT_EQ(image.Kind(), c.kind) << c.path;
        EXPECT_EQ(image.FileName(), c.path);
    }
}

// One drive image through every kind of file: written and read back through the
// image file object alone, the CRC-32 recorded and matching the data.
struct RoundTrip {
    // Used as the instantiated test's name suffix by the name generator at the end of
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    const char* extension;
    // Passed to WriteImage. In the cases below, 0 goes with bzip2 at level 9, and 1 goes with RLE
    // at level 1 for .ifc and .exe or with no algorithm for .ifu and .img.
    std::int32_t method;
    // The CompressionAlgorithm string expected back from the file information; it is empty for
    // kinds that do not compress.
    const char* algorithm;
    std::uint32_t level;
};

class ImageFileRoundTrip : public testing::TestWithParam<RoundTrip> {
protected:
    // Each test gets its own directory; dir.File(name) builds a path inside it.
    TempDir dir;
};

TEST_P(ImageFileRoundTrip, WritesAndReadsBack) {
    const RoundTrip& r = GetParam();
    const std::string path = dir.File(std::string("disk") + r.extension);
    // 3000 sectors in blocks of 64 KiB: the last block is short (3000 = 23 * 128 + 56).
    DriveInfo drive = TestDrive(3000, 65536);
    PartitionList partitions = TestPartitions(3000);
    Bytes data = DiskData(3000, 512, 7);

    CImageFile writer;
    // The program from MakeStandInProgram is given as the stub source; only the self-extracting
    // kind puts a stub into the file.
    writer.SetStubSource(MakeStandInProgram(dir.Path()));
    // The ampersand and angle brackets must survive storage in the file information and come back
    // unchanged (see the check on f.Description).
    writer.FileInfo().Description = "Stick & <backup>";
    ASSERT_EQ(WriteImage(writer, path, drive, partitions, data, r.method), 0) << writer.Error().Text;
    // A raw image keeps no CRC, so its running CRC stays 0. Every other kind must match zlib's
    // CRC-32 of the uncompressed data.
    EXPECT_EQ(writer.RunningCrc(), writer.Kind() == kImageRaw ? 0u : ZlibCrc(data));

    CImageFile reader;
    Bytes back;
    ASSERT_EQ(ReadImage(reader, path, back), 0) << reader.Error().Text;
    EXPECT_EQ(back, data);
    EXPECT_EQ(reader.Kind(), writer.Kind());
    EXPECT_EQ(reader.Info().SECTORSTOTAL, 3000u);
    EXPECT_EQ(reader.Progress().BytesDone(), data.size());
    EXPECT_EQ(reader.Progress().BytesTotal(), data.size());

    Bytes file = ReadWholeFile(path);
    const ImageTrailer& t = reader.Trailer();
    if (reader.Kind() == kImageRaw) {
        EXPECT_EQ(file, data);
        // 3000 sectors * 512 = 1536000 bytes, and one thousandth of that is 1536.
        EXPECT_EQ(reader.Info().BUFFERSIZE, 1536u); // a thousandth of the file
        EXPECT_EQ(reader.FileInfo().UncompressedSize, data.size());
        // A raw file has no partitions, trailer or file information to check, so the remaining
        // assertions apply only to container kinds.
        return;
    }
    EXPECT_EQ(reader.Partitions(), partitions);
    EXPECT_EQ(reader.Info().VOLUMENAME, "STICK");
    EXPECT_EQ(reader.Info().BUFFERSIZE, 65536u);
    const ImageFileInfo& f = reader.FileInfo();
    EXPECT_EQ(f.Crc32, ZlibCrc(data));
    EXPECT_EQ(f.Description, "Stick & <backup>");
    EXPECT_EQ(f.UncompressedSize, data.size());
    // After reading, an uncompressed image reports a compressed size of 0. The writer still
    // recorded the data region's length, as the next check shows for every kind.
    EXPECT_EQ(f.CompressedSize, reader.Kind() == kImageUncompressed ? 0 : t.Data.Length());
    EXPECT_EQ(writer.FileInfo().CompressedSize, t.Data.Length());
    EXPECT_EQ(f.CompressionAlgorithm, r.algorithm);
    EXPECT_EQ(f.CompressionLevel, r.level);
    // The creation time must be a Unix-seconds value beyond this bound, so it cannot have been
    // left at zero.
    EXPECT_GT(f.CreationTime, 1700000000);
    EXPECT_EQ(t.Kind, writer.Kind());
    EXPECT_EQ(t.Signature, ImageTrailer::kSignature);
    // The regions follow each other without gaps, the trailer closes the file.
    EXPECT_EQ(t.Data.start, t.Stub.end);
    EXPECT_EQ(t.DriveInfo.start, t.Data.end);
    EXPECT_EQ(t.PartitionInfo.start, t.DriveInfo.end);
    EXPECT_EQ(t.FileInfo.start, t.PartitionInfo.end);
    const bool exe = reader.Kind() == kImageSelfExtracting;
    // Only the self-extracting kind has a wizard settings region; the other kinds leave its start
    // at 0.
    EXPECT_EQ(t.SelfExeSettings.start != 0, exe);
    // The trailer is exactly the last kSize bytes. Before it comes the settings region for an
    // .exe, or the file information for the other kinds.
    EXPECT_EQ(file.size(), (exe ? t.SelfExeSettings.end : t.FileInfo.end) + ImageTrailer::kSize);
    if (reader.Kind() == kImageUncompressed) {
        // Uncompressed data is stored verbatim in the data region.
        EXPECT_EQ(Slice(file, t.Data.start, t.Data.end), data);
    }
    if (f.CompressionAlgorithm == "bzip2") {
        // The data region is a plain bzip2 stream: the bzip2 tool unpacks it.
        WriteWholeFile(dir.File("region.bz2"), Slice(file, t.Data.start, t.Data.end));
        // Paths are wrapped in single quotes for the shell. The test needs a bzip2 program on
        // PATH, and std::system returns 0 only if that program succeeded.
        std::string command =
            "bzip2 -d -c '" + dir.File("region.bz2") + "' > '" + dir.File("region.bin") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadWholeFile(dir.File("region.bin")), data);
    }
    if (reader.Kind() == kImageSelfExtracting) {
        // The stub region begins at offset 0 and holds the stub byte for byte.
        EXPECT_EQ(Slice(file, 0, t.Stub.end), StandInStub());
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The written .exe must carry the owner's execute bit.
        EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    }
}

// There are six cases: one per extension, and both codecs for .ifc and .exe. ".EXE" in capitals
// checks that the kind is still recognised with case ignored.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, ImageFileRoundTrip,
    testing::Values(RoundTrip{"Ifu", ".ifu", 1, "", 0}, RoundTrip{"IfcRle", ".ifc", 1, "RLE", 1},
                    RoundTrip{"IfcBzip2", ".ifc", 0, "bzip2", 9}, RoundTrip{"ExeRle", ".exe", 1, "RLE", 1},
                    RoundTrip{"ExeBzip2", ".EXE", 0, "bzip2", 9}, RoundTrip{"Img", ".img", 1, "", 0}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

class ImageFileTest : public testing::Test {
protected:
    // The same per-test directory as in ImageFileRoundTrip.
    TempDir dir;
};

// Method 0 on an .ifc file selects bzip2. The CRC must still cover the bytes as handed in, not the
// compressed output.
TEST_F(ImageFileTest, WriteBlockAddsTheUncompressedBytesToTheCrc) {
    CImageFile image;
    image.SetFileName(dir.File("a.ifc"));
    image.SetCompressionMethod(0);
    ASSERT_EQ(image.OpenFile(platform::File::WriteAccess), 0);
    DriveInfo drive = TestDrive(100, 512 * 10);
    // BeginWrite is given no partition list and no buffer here; WriteBlock is then fed directly
    // from the caller's own array.
    ASSERT_EQ(image.BeginWrite(&drive, nullptr, nullptr), 0) << image.Error().Text;
    EXPECT_EQ(image.RunningCrc(), 0u);
    Bytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    std::size_t written = 0;
    ASSERT_EQ(image.WriteBlock(digits.data(), digits.size(), written), 0);
    EXPECT_EQ(written, 9u);
    // 0xCBF43926 is the standard CRC-32 check value for the ASCII digits "123456789".
    EXPECT_EQ(image.RunningCrc(), 0xCBF43926u);
    EXPECT_EQ(image.Progress().BytesDone(), 9u);
    EXPECT_EQ(image.CloseFile(), 0);
}

TEST_F(ImageFileTest, FloppyImageRecordsItsSize) {
    // 2880 sectors of 512 bytes. The buffer of 9216 bytes holds 18 sectors.
    DriveInfo floppy = TestDrive(2880, 9216);
    floppy.DRIVETYPE = kDriveTypeFloppy;
    floppy.DRIVETYPEICON = kDriveFloppy;
    // This sets the formatter's floppy flag from the drive type just assigned; the reader must see
    // the flag both in its info and in its progress formatter.
    floppy.UpdateFloppyFlag();
    CImageFile image;
    ASSERT_EQ(WriteImage(image, dir.File("floppy.ifc"), floppy, {}, DiskData(2880, 512)), 0)
        << image.Error().Text;
    // 2880 * 512 = 1474560.
    EXPECT_EQ(image.FileInfo().UncompressedSize, 1474560u);

    CImageFile back;
    Bytes data;
    ASSERT_EQ(ReadImage(back, dir.File("floppy.ifc"), data), 0) << back.Error().Text;
    EXPECT_EQ(back.Info().Formatter.FloppyFlag, 1u);
    EXPECT_EQ(back.Progress().Formatter().FloppyFlag, 1u);
    EXPECT_TRUE(back.Partitions().empty());
}

// A disk of 1000000 sectors of which 63 are used.
TEST_F(ImageFileTest, UsedSectorsOnlyOrTheWholeDisk) {
    DriveInfo drive = TestDrive(1000000, 1 << 20);
    drive.SECTORSUSED = 63;
    drive.IgnoreUnusedSpace = 1;
    CImageFile used;
    Bytes data = DiskData(63, 512);
    ASSERT_EQ(WriteImage(used, dir.File("used.ifc"), drive, {}, data), 0) << used.Error().Text;
    // With IgnoreUnusedSpace set, the stored total shrinks to the used count.
    EXPECT_EQ(used.Info().SECTORSTOTAL, 63u);
    EXPECT_EQ(used.Info().SECTORSUSED, 63u);
    // 63 * 512 = 32256.
    EXPECT_EQ(used.FileInfo().UncompressedSize, 32256u);
    CImageFile back;
    Bytes read;
    ASSERT_EQ(ReadImage(back, dir.File("used.ifc"), read), 0) << back.Error().Text;
    EXPECT_EQ(read, data);
    EXPECT_EQ(back.Info().IgnoreUnusedSpace, 1u);

    // Without ignoring, all sectors are stored and the used count is kept.
    drive = TestDrive(20000, 1 << 20);
    drive.SECTORSUSED = 63;
    CImageFile whole;
    data = DiskData(20000, 512);
    ASSERT_EQ(WriteImage(whole, dir.File("whole.ifu"), drive, {}, data), 0) << whole.Error().Text;
    CImageFile again;
    ASSERT_EQ(ReadImage(again, dir.File("whole.ifu"), read), 0) << again.Error().Text;
    EXPECT_EQ(again.Info().SECTORSTOTAL, 20000u);
    EXPECT_EQ(again.Info().SECTORSUSED, 63u);
    EXPECT_EQ(again.Info().IgnoreUnusedSpace, 0u);
    EXPECT_EQ(read, data);
}

// Reading a full image with only its used sectors asked for stops early and does
// not demand the end of the stream.
TEST_F(ImageFileTest, ReadingOnlyTheUsedPartOfAWholeImage) {
    // Both codecs: 0 is bzip2 and 1 is RLE.
    for (std::int32_t method : {0, 1}) {
        DriveInfo drive = TestDrive(4000, 65536);
        drive.SECTORSUSED = 1000;
        Bytes data = DiskData(4000, 512);
        CImageFile writer;
        ASSERT_EQ(WriteImage(writer, dir.File("full.ifc"), drive, {}, data, method), 0);
        CImageFile image;
        image.SetFileName(dir.File("full.ifc"));
        ASSERT_EQ(image.OpenFile(platform::File::ReadAccess), 0);
        ASSERT_EQ(image.ReadInfo(), 0);
        // The flag is set on the reader's info after ReadInfo and before BeginRead. A file written
        // with every sector is thereby read only up to its 1000 used sectors.
        image.Info().IgnoreUnusedSpace = 1;
        Bytes buffer;
        ASSERT_EQ(image.BeginRead(&buffer), 0);
        Bytes read;
        while (image.Progress().BytesDone() < 1000u * 512) {
            // The request is clamped so that no read crosses 512000 bytes. With 128-sector blocks,
            // 1000 = 7 * 128 + 104, so the last read asks for 104 sectors (53248 bytes).
            std::size_t want =
                std::min<std::size_t>(buffer.size(), 1000u * 512 - image.Progress().BytesDone());
            std::size_t got = 0;
            ASSERT_EQ(image.ReadBlock(buffer.data(), want, got), 0) << image.Error().Text;
            read.insert(read.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        }
        EXPECT_EQ(read, Slice(data, 0, 1000u * 512));
        // Closing must succeed even though the rest of the compressed stream was never consumed.
        EXPECT_EQ(image.CloseFile(), 0);
    }
}

// The writer stopped early (as a cancelled operation does) yet the sections
// claim every sector: reading must fail, not hand over a short disk as complete.
TEST_F(ImageFileTest, DataRegionShorterThanTheSectionsFails) {
    // Each case pairs a file name and method with the exact error text expected. An uncompressed
    // .ifu and a bzip2 .ifc report the damaged-data message, while an RLE .ifc fails in
    // decompression.
    struct Case {
        const char* name;
        std::int32_t method;
        const char* message;
    } cases[] = {
        {"short.ifu", 1,
         "The image file %s is damaged: its data ends before all of the sectors it describes were read."},
        {"short.ifc", 1, "Failed to decompress data from %s."},
        {"bz.ifc", 0,
         "The image file %s is damaged: its data ends before all of the sectors it describes were read."},
    };
    for (const Case& c : cases) {
        std::string path = dir.File(c.name);
        DriveInfo drive = TestDrive(1000, 51200);
        // The buffer is 51200 bytes (100 sectors). WriteImage writes 7 full blocks (358400 bytes),
        // then stops because the next 51200 bytes would pass the end of the data. It still calls
        // EndWrite and WriteInfo.
        Bytes data = DiskData(700, 512); // the writer gets only 700 of 1000 sectors
        CImageFile writer;
        ASSERT_EQ(WriteImage(writer, path, drive, {}, data, c.method), 0) << writer.Error().Text;
        // The recorded size follows the drive's 1000 sectors (1000 * 512), not the bytes actually
        // written.
        EXPECT_EQ(writer.FileInfo().UncompressedSize, 512000u);

        CImageFile reader;
        Bytes read;
        EXPECT_LT(ReadImage(reader, path, read), 0) << c.name;
        EXPECT_EQ(reader.Error().Text, Message(c.message, path)) << c.name;
        // The bytes read before the failure must not exceed what was written.
        EXPECT_LE(read.size(), data.size()) << c.name;
        EXPECT_LT(reader.Progress().BytesDone(), reader.Progress().BytesTotal()) << c.name;
    }
}

// A bzip2 stream damaged in its last block or its end marker: every byte may
// already be out, yet the last block read reports the damage.
TEST_F(ImageFileTest, DamagedEndOfABzip2StreamFailsTheLastBlock) {
    std::string path = dir.File("damaged.ifc");
    DriveInfo drive = TestDrive(2000, 65536);
    Bytes data = DiskData(2000, 512);
    CImageFile writer;
    ASSERT_EQ(WriteImage(writer, path, drive, {}, data, 0), 0);
    const std::uint64_t end = writer.Trailer().Data.end;
    Bytes file = ReadWholeFile(path);
    // `file` stays unmodified, so each pass damages exactly one byte (2 or 8 bytes before the data
    // region's end) in a fresh copy.
    for (std::uint64_t at : {end - 2, end - 8}) {
        Bytes damaged = file;
        damaged[at] ^= 0x21;
        WriteWholeFile(path, damaged);
        CImageFile reader;
        Bytes read;
        EXPECT_LT(ReadImage(reader, path, read), 0) << "byte " << at;
        EXPECT_EQ(reader.Error().Text, Message("Failed to decompress data from %s.", path));
        // The failure must come before the full data counts as delivered.
        EXPECT_LT(reader.Progress().BytesDone(), data.size());
    }
}

// Bytes after the end of the compressed stream, inside the data region the
// trailer gives, are damage for either codec: all data may have come out whole,
// but the file is not what was written.
TEST_F(ImageFileTest, BytesAfterTheStreamAreDamage) {
    for (const std::int32_t method : {0, 1}) {
        SCOPED_TRACE(method);
        const std::string path = dir.File("tail.ifc");
        const Bytes data = DiskData(600, 512);
        CImageFile writer;
        ASSERT_EQ(WriteImage(writer, path, TestDrive(600, 65536), {}, data, method), 0);
        const std::uint64_t end = writer.Trailer().Data.end;
        const Bytes file = ReadWholeFile(path);
        for (const std::size_t extra : {std::size_t{1}, std::size_t{100}}) {
            SCOPED_TRACE(extra);
            // The extra bytes of 0x5A are inserted right after the data region. The regions after
            // it then move by `extra`.
            Bytes longer = Slice(file, 0, end);
            longer.insert(longer.end(), extra, 0x5A);
            longer.insert(longer.end(), file.begin() + static_cast<std::ptrdiff_t>(end), file.end());
            ImageTrailer trailer = writer.Trailer();
            // Shifting the three following regions and extending Data.end by the same amount keeps
            // the trailer consistent with the longer file. Only the stream's own end is then
            // wrong.
            for (FileRegion* region : {&trailer.DriveInfo, &trailer.PartitionInfo, &trailer.FileInfo}) {
                region->start += extra;
                region->end += extra;
            }
            trailer.Data.end += extra;
            const auto bytes = trailer.ToBytes();
            // The rebuilt trailer overwrites the last kSize bytes, which at that point hold the
            // old trailer moved along by the insert.
            std::copy(bytes.begin(), bytes.end(), longer.end() - ImageTrailer::kSize);
            WriteWholeFile(path, longer);
            CImageFile reader;
            Bytes read;
            EXPECT_LT(ReadImage(reader, path, read), 0);
            EXPECT_EQ(reader.Error().Text, Message("Failed to decompress data from %s.", path));
        }
    }
}

// An RLE image can be read with a larger block size than it was written with.
TEST_F(ImageFileTest, RleReadWithLargerBlocks) {
    std::string path = dir.File("rle.ifc");
    Bytes data = DiskData(1000, 512);
    CImageFile writer;
    // The RLE image is written with 8192-byte blocks (16 sectors).
    ASSERT_EQ(WriteImage(writer, path, TestDrive(1000, 8192), {}, data, 1), 0);
    CImageFile reader;
    reader.SetFileName(path);
    ASSERT_EQ(reader.OpenFile(platform::File::ReadAccess), 0);
    ASSERT_EQ(reader.ReadInfo(), 0);
    // The buffer size is raised to 65536 after ReadInfo, so BeginRead sizes the buffer for reads
    // of that length.
    reader.Info().BUFFERSIZE = 65536;
    Bytes buffer;
    ASSERT_EQ(reader.BeginRead(&buffer), 0);
    Bytes read;
    while (reader.Progress().BytesDone() < data.size()) {
        std::size_t want = std::min<std::size_t>(buffer.size(), data.size() - reader.Progress().BytesDone());
        std::size_t got = 0;
        ASSERT_EQ(reader.ReadBlock(buffer.data(), want, got), 0) << reader.Error().Text;
        // Each read still yields at most 8192 bytes, the written block size. The loop therefore
        // advances by `got`, not by `want`.
        EXPECT_EQ(got, std::min<std::size_t>(8192, want));
        read.insert(read.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    EXPECT_EQ(read, data);
    EXPECT_EQ(reader.CloseFile(), 0);
}

// The trailer's kind wins once the extension names a container. Under any other
// name the file is judged by its bytes: one with a trailer is still the image
// file it is (and not the bzip2 stream its data region begins with); one
// without is raw, every byte a sector.
TEST_F(ImageFileTest, TrailerKindWinsOverTheName) {
    Bytes data = DiskData(300, 512);
    CImageFile writer;
    ASSERT_EQ(WriteImage(writer, dir.File("a.ifc"), TestDrive(300, 51200), {}, data, 0), 0);
    Bytes file = ReadWholeFile(dir.File("a.ifc"));
    // The same bzip2 .ifc bytes are saved under an extension that names the uncompressed kind and
    // under one that names no kind.
    WriteWholeFile(dir.File("a.IFU"), file);
    WriteWholeFile(dir.File("a.img"), file);

    CImageFile asIfu;
    Bytes read;
    ASSERT_EQ(ReadImage(asIfu, dir.File("a.IFU"), read), 0) << asIfu.Error().Text;
    EXPECT_EQ(asIfu.Kind(), kImageCompressed);
    EXPECT_EQ(read, data);

    CImageFile renamed;
    ASSERT_EQ(ReadImage(renamed, dir.File("a.img"), read), 0) << renamed.Error().Text;
    EXPECT_EQ(renamed.Kind(), kImageCompressed);
    // Source() tells that the .img file was read as a container, because a trailer was found.
    EXPECT_EQ(renamed.Source(), SourceFormat::Container);
    EXPECT_EQ(read, data);

    // An uncompressed image file without its trailer's last byte is raw.
    CImageFile uncompressed;
    ASSERT_EQ(WriteImage(uncompressed, dir.File("b.ifu"), TestDrive(300, 51200), {}, data), 0);
    file = ReadWholeFile(dir.File("b.ifu"));
    // Dropping one byte breaks the trailer, so the .img file has no trailer to find.
    file.pop_back();
    WriteWholeFile(dir.File("cut.img"), file);
    CImageFile raw;
    ASSERT_EQ(ReadImage(raw, dir.File("cut.img"), read), 0) << raw.Error().Text;
    EXPECT_EQ(raw.Kind(), kImageRaw);
    EXPECT_EQ(raw.Source(), SourceFormat::Raw);
    // A raw file counts only whole sectors. The trailing partial sector is neither counted nor
    // read.
    EXPECT_EQ(raw.Info().SECTORSTOTAL, file.size() / 512);
    EXPECT_EQ(read, Slice(file, 0, file.size() / 512 * 512));
    EXPECT_TRUE(raw.FileInfo().CompressionAlgorithm.empty());
}

TEST_F(ImageFileTest, DescriptionRewriteKeepsTheData) {
    std::string path = dir.File("desc.ifc");
    Bytes data = DiskData(500, 512);
    CImageFile writer;
    writer.FileInfo().Description = "old";
    // The partition list is only metadata here and may describe more sectors than the 500 the
    // drive has. It must come back equal after the rewrite.
    ASSERT_EQ(WriteImage(writer, path, TestDrive(500, 51200), TestPartitions(500000), data, 0), 0);
    const Bytes before = ReadWholeFile(path);
    const std::uint64_t dataEnd = writer.Trailer().Data.end;

    CImageFile image;
    image.SetFileName(path);
    // Read and write access together allow the facts to be read and then rewritten in place.
    ASSERT_EQ(image.OpenFile(platform::File::ReadAccess | platform::File::WriteAccess), 0);
    ASSERT_EQ(image.ReadInfo(), 0) << image.Error().Text;
    const std::uint32_t crc = image.FileInfo().Crc32;
    image.FileInfo().Description.clear();
    // TruncateForRewrite cuts the file back to the end of the data region; WriteInfo then appends
    // fresh regions and a trailer.
    ASSERT_EQ(image.TruncateForRewrite(), 0) << image.Error().Text;
    EXPECT_EQ(ReadWholeFile(path).size(), dataEnd);
    ASSERT_EQ(image.WriteInfo(), 0) << image.Error().Text;
    ASSERT_EQ(image.CloseFile(), 0);

    Bytes after = ReadWholeFile(path);
    // Every byte up to the end of the data region is unchanged by the rewrite.
    EXPECT_EQ(Slice(after, 0, dataEnd), Slice(before, 0, dataEnd));
    std::string text(after.begin(), after.end());
    // An empty description is written as an empty XML element ending in CRLF.
    EXPECT_NE(text.find("<DESCRIPTION/>\r\n"), std::string::npos);
    CImageFile back;
    Bytes read;
    ASSERT_EQ(ReadImage(back, path, read), 0) << back.Error().Text;
    EXPECT_EQ(read, data);
    EXPECT_EQ(back.FileInfo().Description, "");
    // The CRC is carried over from the old file information, since the data was not read again.
    EXPECT_EQ(back.FileInfo().Crc32, crc);
    EXPECT_EQ(back.Partitions(), TestPartitions(500000));
}

// A trailer may carry regions its kind does not have (a stub or wizard
// settings in an IFC file). Reading ignores them; a rewrite must not keep them,
// for they would point past the shortened file and make it unreadable.
TEST_F(ImageFileTest, DescriptionRewriteDropsRegionsTheKindDoesNotHave) {
    std::string path = dir.File("stray.ifc");
    CImageFile writer;
    // A long description guarantees that the rewritten file is shorter than this one, so the ends
    // planted below would point past its end.
    writer.FileInfo().Description = std::string(300, 'd'); // the rewritten file will be shorter
    ASSERT_EQ(WriteImage(writer, path, TestDrive(8, 1024), {}, DiskData(8, 512), 1), 0);
    Bytes bytes = ReadWholeFile(path);
    const std::size_t trailer = bytes.size() - ImageTrailer::kSize;
    // Both planted ends are set to the trailer's start. They stay inside the current file, which
    // is why ReadInfo still succeeds.
    PutLe64(&bytes[trailer + 8], trailer);  // stub end
    PutLe64(&bytes[trailer + 88], trailer); // wizard settings end
    WriteWholeFile(path, bytes);

    CImageFile image;
    image.SetFileName(path);
    ASSERT_EQ(image.OpenFile(platform::File::ReadAccess | platform::File::WriteAccess), 0);
    ASSERT_EQ(image.ReadInfo(), 0) << image.Error().Text;
    image.FileInfo().Description = "new";
    ASSERT_EQ(image.TruncateForRewrite(), 0) << image.Error().Text;
    ASSERT_EQ(image.WriteInfo(), 0) << image.Error().Text;
    ASSERT_EQ(image.CloseFile(), 0);

    const Bytes after = ReadWholeFile(path);
    ASSERT_LT(after.size(), bytes.size());
    const std::size_t at = after.size() - ImageTrailer::kSize;
    // After the rewrite, all four of these trailer fields are zero, including the two ends planted
    // above.
    EXPECT_EQ(GetLe64(&after[at]), 0u);
    EXPECT_EQ(GetLe64(&after[at + 8]), 0u);
    EXPECT_EQ(GetLe64(&after[at + 80]), 0u);
    EXPECT_EQ(GetLe64(&after[at + 88]), 0u);
    CImageFile back;
    Bytes read;
    ASSERT_EQ(ReadImage(back, path, read), 0) << back.Error().Text;
    EXPECT_EQ(read, DiskData(8, 512));
    EXPECT_EQ(back.FileInfo().Description, "new");
}

TEST_F(ImageFileTest, OpenCloseAndFailures) {
    CImageFile image;
    // Closing an object that was never opened succeeds.
    EXPECT_EQ(image.CloseFile(), 0);
    std::string path = dir.File("missing.ifc");
    image.SetFileName(path);
    EXPECT_LT(image.OpenFile(platform::File::ReadAccess), 0);
    EXPECT_EQ(image.Error().Code, static_cast<std::uint32_t>(ENOENT));
    // rfind at position 0 checks for a prefix: the text starts with the open message and a blank
    // line, and the system's detail follows.
    EXPECT_EQ(image.Error().Text.rfind(Message("Failed to open %s.", path) + "\n\n", 0), 0u);

    // Write access makes a new file, which takes the name of an existing one only
    // once it is whole: closed unfinished, it goes and the old file stays.
    path = dir.File("old.ifu");
    WriteWholeFile(path, std::string(5000, 'x'));
    image.SetFileName(path);
    ASSERT_EQ(image.OpenFile(platform::File::WriteAccess), 0);
    // Opening for write leaves the existing file untouched. The trailer is already primed with its
    // signature.
    EXPECT_EQ(ReadWholeFile(path), Bytes(5000, 'x'));
    EXPECT_EQ(image.Trailer().Signature, ImageTrailer::kSignature);
    EXPECT_EQ(image.CloseFile(), 0);
    // A second close also returns 0.
    EXPECT_EQ(image.CloseFile(), 0);
    EXPECT_EQ(ReadWholeFile(path), Bytes(5000, 'x'));
    // Closing the unfinished write removes the new file, so the directory holds only old.ifu.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a file was left";
    // A whole one replaces it, also through a link, which stays a link.
    std::filesystem::create_symlink(path, dir.File("link.ifu"));
    CImageFile writer;
    ASSERT_EQ(WriteImage(writer, dir.File("link.ifu"), TestDrive(10, 5120), {}, DiskData(10, 512)), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ifu")));
    // Writing through the link replaces the contents of its target: the first 10 sectors (5120
    // bytes) are now the new data. The directory holds the target and the link.
    EXPECT_EQ(Slice(ReadWholeFile(path), 0, 5120), DiskData(10, 512));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "a file was left";

    // No trailer: the signature message.
    WriteWholeFile(path, std::string(5000, 'x'));
    // This reopens the same object, which still carries old.ifu as its name, now over 5000 bytes
    // with no trailer.
    ASSERT_EQ(image.OpenFile(platform::File::ReadAccess), 0);
    EXPECT_LT(image.ReadInfo(), 0);
    EXPECT_EQ(image.Error().Text, Message("%s does not contain a valid image file signature.", path));
}

TEST_F(ImageFileTest, TrailerWithAnImpossibleKindIsRefused) {
    std::string path = dir.File("kind.ifu");
    CImageFile writer;
    ASSERT_EQ(WriteImage(writer, path, TestDrive(10, 5120), {}, DiskData(10, 512)), 0);
    Bytes file = ReadWholeFile(path);
    // Kinds 0, 4 and 0xFF all lie outside the three accepted by name (1 to 3). Each is written
    // into the same byte of the trailer.
    for (std::uint8_t kind : {0, 4, 0xFF}) {
        file[file.size() - ImageTrailer::kSize + 160] = kind;
        WriteWholeFile(path, file);
        CImageFile image;
        image.SetFileName(path);
        ASSERT_EQ(image.OpenFile(platform::File::ReadAccess), 0);
        EXPECT_LT(image.ReadInfo(), 0) << int(kind);
        EXPECT_EQ(
            image.Error().Text,
            Message("The image file %s is damaged: its trailer names an unknown kind of image file (", path) +
                std::to_string(kind) + ").");
        // A refused trailer leaves the kind taken from the .ifu extension.
        EXPECT_EQ(image.Kind(), kImageUncompressed);
    }
}

TEST_F(ImageFileTest, BlocksOnlyInTheirOrder) {
    CImageFile image;
    image.SetFileName(dir.File("order.ifu"));
    Bytes b(512);
    std::size_t n = 0;
    // Block calls before OpenFile fail.
    EXPECT_LT(image.WriteBlock(b.data(), b.size(), n), 0);
    EXPECT_LT(image.ReadBlock(b.data(), b.size(), n), 0);
    // BeginWrite before OpenFile fails.
    EXPECT_LT(image.BeginWrite(nullptr, nullptr, nullptr), 0);
    EXPECT_LT(image.EndWrite(), 0);
    ASSERT_EQ(image.OpenFile(platform::File::WriteAccess), 0);
    // After OpenFile, EndWrite still fails, because BeginWrite was never called; the close that
    // follows succeeds.
    EXPECT_LT(image.EndWrite(), 0);
    EXPECT_EQ(image.CloseFile(), 0);
}

} // namespace
