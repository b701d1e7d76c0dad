// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed image files written before the codec compressed in parallel (one
// libbz2 stream, byte for byte what bzip2 -9 makes) and after it read alike.
#include "core/image/imagefile.h"

#include "imagefiletestdata.h"
#include "support/compressorscope.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <bzlib.h>

#include <cstdlib>

namespace {

// The data region decoded by the bzip2 tool and by libbz2 on one thread.
void ExpectStandardStream(const std::string& dir, const Bytes& region, const Bytes& data) {
    WriteWholeFile(dir + "/region.bz2", region);
    const std::string command = "bzip2 -d -c '" + dir + "/region.bz2' > '" + dir + "/region.bin'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadWholeFile(dir + "/region.bin") == data);
    Bytes library(data.size() + 1);
    unsigned length = static_cast<unsigned>(library.size());
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(library.data()), &length,
                                         const_cast<char*>(reinterpret_cast<const char*>(region.data())),
                                         static_cast<unsigned>(region.size()), 0, 0),
              BZ_OK);
    library.resize(length);
    EXPECT_TRUE(library == data);
}

TEST(Bzip2ImageFile, FilesMadeBeforeAndAfterReadAlike) {
    TempDir dir;
    // 6000 sectors in blocks of 64 KiB: several bzip2 blocks, a short last request.
    const DriveInfo drive = TestDrive(6000, 65536);
    const PartitionList partitions = TestPartitions(6000);
    const Bytes data = DiskData(6000, 512, 3);
    const std::string before = dir.File("before.ifc");
    const std::string after = dir.File("after.ifc");
    {
        CompressorScope library(&MakeLibraryBzip2Compressor);
        CImageFile writer;
        ASSERT_EQ(WriteImage(writer, before, drive, partitions, data, 0), 0) << writer.Error().Text;
    }
    CImageFile writer;
    ASSERT_EQ(WriteImage(writer, after, drive, partitions, data, 0), 0) << writer.Error().Text;

    // The file from before holds the bzip2 tool's own stream, as the codec wrote
    // it then.
    WriteWholeFile(dir.File("data.bin"), data);
    const std::string tool = "bzip2 -9 -c '" + dir.File("data.bin") + "' > '" + dir.File("tool.bz2") + "'";
    ASSERT_EQ(std::system(tool.c_str()), 0);

    for (const std::string& path : {before, after}) {
        SCOPED_TRACE(path);
        CImageFile reader;
        Bytes back;
        ASSERT_EQ(ReadImage(reader, path, back), 0) << reader.Error().Text;
        EXPECT_TRUE(back == data);
        EXPECT_EQ(reader.FileInfo().Crc32, ZlibCrc(data));
        EXPECT_EQ(reader.FileInfo().CompressionAlgorithm, "bzip2");
        EXPECT_EQ(reader.FileInfo().CompressionLevel, 9u);
        EXPECT_EQ(reader.FileInfo().UncompressedSize, data.size());
        EXPECT_EQ(reader.Partitions(), partitions);
        const Bytes file = ReadWholeFile(path);
        const Bytes region = Slice(file, reader.Trailer().Data.start, reader.Trailer().Data.end);
        ExpectStandardStream(dir.Path(), region, data);
        if (path == before) {
            EXPECT_TRUE(region == ReadWholeFile(dir.File("tool.bz2")));
        }
    }
}

} // namespace
