// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an image file as the source of a transfer. RLE blocks are decoded on
// several threads and counted in order; whatever the file holds, the transfer
// must deliver the same bytes and end with the same verdict as reading the
// blocks one after the other.
#include "core/image/imageblocksource.h"

#include "../image/imagefiletestdata.h"
#include "core/ops/transferends.h"
#include "core/util/bytes.h"
#include "opsfixture.h"

#include <numeric>

namespace {

constexpr std::uint32_t kBlock = 65536;

// Bytes with no two equal neighbours: their RLE encoding is the bytes themselves.
Bytes Ramp(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    }
    return bytes;
}

struct Delivered {
    BlockPipeline::Outcome outcome;
    std::string error; // the image's text after a failure
    Bytes data;        // what the target took, placed by the chunks' offsets
    bool offsetsInOrder = true;
    bool decodedAside = false; // the transfer decoded in its middle stage
};

// Reads `path` through the source as an operation does. `sequential` gives the
// transfer a middle stage of its own, which leaves decoding to the reading thread.
Delivered Transfer(const std::string& path, bool usedOnly, bool sequential) {
    Delivered result;
    CImageFile image;
    image.SetFileName(path);
    EXPECT_EQ(image.OpenFile(platform::File::ReadAccess), 0);
    EXPECT_EQ(image.ReadInfo(), 0) << image.Error().Text;
    image.Info().IgnoreUnusedSpace = usedOnly ? 1 : 0;
    EXPECT_EQ(image.BeginRead(nullptr), 0);
    const DriveInfo& info = image.Info();
    const std::uint64_t bytes = SectorsToProcess(info) * info.BYTESPERSEC;
    const std::uint32_t blockSize = TransferBlockSize(info);

    TestContext context;
    ImageBlockSource source(image, bytes, blockSize, [&context] { return context.CancelRequested(); });
    BlockPipeline::Stages stages;
    if (sequential) {
        stages.transform = [](TransferChunk&) { return 0; };
    }
    stages.target = [&](TransferChunk& chunk) {
        result.offsetsInOrder = result.offsetsInOrder && chunk.offset == result.data.size();
        result.data.insert(result.data.end(), chunk.data, chunk.data + chunk.length);
        return 0;
    };
    source.Install(stages);
    result.decodedAside = static_cast<bool>(stages.settle);
    result.outcome = RunTransfer(context, blockSize, stages, 0);
    if (!result.outcome.Ok()) {
        result.error = image.Error().Text;
    }
    image.CloseFile();
    return result;
}

class ImageBlockSourceTest : public ::testing::Test {
protected:
    TempDir m_dir;

    // An RLE image of a `sectors`-sector drive written block by block from
    // `blocks`, which need not fit the drive: that is how the damaged files
    // below come about. Returns the file offset where the data region starts.
    std::uint64_t Write(const std::string& path, std::uint64_t sectors, std::uint64_t used,
                        const std::vector<Bytes>& blocks, std::uint32_t blockSize = kBlock) {
        CImageFile image;
        image.SetFileName(path);
        image.SetCompressionMethod(1);
        DriveInfo drive = TestDrive(sectors, blockSize);
        drive.SECTORSUSED = used;
        const PartitionList partitions;
        EXPECT_EQ(image.OpenFile(platform::File::WriteAccess), 0);
        EXPECT_EQ(image.BeginWrite(&drive, &partitions, nullptr), 0);
        for (const Bytes& block : blocks) {
            std::size_t written = 0;
            EXPECT_EQ(image.WriteBlock(block.data(), block.size(), written), 0) << image.Error().Text;
        }
        EXPECT_EQ(image.EndWrite(), 0);
        EXPECT_EQ(image.WriteInfo(), 0);
        EXPECT_EQ(image.CloseFile(), 0);
        return image.Trailer().Data.start;
    }

    // `data` cut into blocks of the transfer's size.
    static std::vector<Bytes> Blocks(const Bytes& data, std::size_t size = kBlock) {
        std::vector<Bytes> blocks;
        for (std::size_t at = 0; at < data.size(); at += size) {
            blocks.push_back(Slice(data, at, std::min(data.size(), at + size)));
        }
        return blocks;
    }
};

TEST_F(ImageBlockSourceTest, DecodedOnSeveralThreadsLikeOneAfterTheOther) {
    const char* decompressFailed = "Failed to decompress data from %s.";
    const Bytes disk = DiskData(1000, 512, 3);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool usedOnly;
        bool succeeds;
        Bytes expected;        // delivered on success
        std::size_t delivered; // bytes delivered before a failure
    };
    // Two blocks on a 256-sector drive whose second length field claims more
    // than a block can hold.
    auto overlongSecond = [&](std::uint64_t used) {
        return [this, used](const std::string& p) {
            const std::uint64_t start = Write(p, 256, used, {Ramp(kBlock), Ramp(kBlock)});
            Bytes file = ReadWholeFile(p);
            PutLe32(file.data() + start + CRLE::kHeaderSize + kBlock + 4, 3 * kBlock);
            WriteWholeFile(p, file);
        };
    };
    auto withExtra = [&](const Bytes& extra) {
        std::vector<Bytes> blocks = Blocks(disk);
        blocks.push_back(extra);
        return blocks;
    };
    const std::vector<Case> cases = {
        {"whole image", [&](const std::string& p) { Write(p, 1000, 1000, Blocks(disk)); }, false, true, disk,
         0},
        // The used part of a whole image: the blocks read ahead past it are
        // dropped, and the stream's end is not demanded.
        {"used part", [&](const std::string& p) { Write(p, 1000, 300, Blocks(disk)); }, true, true,
         Slice(disk, 0, 300 * 512), 0},
        // Smaller blocks than the transfer's: each delivers what it holds.
        {"smaller blocks", [&](const std::string& p) { Write(p, 1000, 1000, Blocks(disk, 8192)); }, false,
         true, disk, 0},
        {"data region short",
         [&](const std::string& p) { Write(p, 1000, 1000, Blocks(Slice(disk, 0, 700 * 512))); },
         false,
         false,
         {},
         700 * 512},
        // The stream goes on after the data: the block that completes them fails.
        {"a block more than the data",
         [&](const std::string& p) { Write(p, 1000, 1000, withExtra(Ramp(100))); },
         false,
         false,
         {},
         7 * kBlock},
        {"last block longer than the data",
         [&](const std::string& p) {
             Bytes longer = disk;
             longer.resize(8 * kBlock, 0x11);
             Write(p, 1000, 1000, Blocks(longer));
         },
         false,
         false,
         {},
         7 * kBlock},
        // The first block's encoding ends on a pair without its count.
        {"corrupt block",
         [&](const std::string& p) {
             const std::uint64_t start = Write(p, 256, 256, {Ramp(kBlock), Ramp(kBlock)});
             Bytes file = ReadWholeFile(p);
             file[start + CRLE::kHeaderSize + kBlock - 2] = 5;
             file[start + CRLE::kHeaderSize + kBlock - 1] = 5;
             WriteWholeFile(p, file);
         },
         false,
         false,
         {},
         0},
        {"impossible block length", overlongSecond(256), false, false, {}, kBlock},
        // Blocks that decode to more than the block size: decoding them into
        // more room would drop each one's excess, and a read of the used part
        // would pass the mangled data as whole.
        {"blocks larger than the block size",
         [&](const std::string& p) { Write(p, 40, 30, std::vector<Bytes>(4, Ramp(6144)), 5120); },
         true,
         false,
         {},
         0},
        // Damage behind the blocks a used-part read needs is never met.
        {"damage past the used part", overlongSecond(128), true, true, Ramp(kBlock), 0},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir.File("case.ifc");
        c.make(path);
        const Delivered parallel = Transfer(path, c.usedOnly, false);
        const Delivered sequential = Transfer(path, c.usedOnly, true);
        EXPECT_TRUE(parallel.decodedAside) << c.name;
        EXPECT_FALSE(sequential.decodedAside) << c.name;
        for (const Delivered* d : {&parallel, &sequential}) {
            const char* way = d == &parallel ? " (several threads)" : " (one thread)";
            EXPECT_EQ(d->outcome.Ok(), c.succeeds) << c.name << way;
            EXPECT_TRUE(d->offsetsInOrder) << c.name << way;
            if (c.succeeds) {
                EXPECT_EQ(d->data, c.expected) << c.name << way;
            } else {
                EXPECT_EQ(d->outcome.failed, BlockPipeline::Stage::Source) << c.name << way;
                EXPECT_EQ(d->error, Message(decompressFailed, path)) << c.name << way;
                EXPECT_EQ(d->data.size(), c.delivered) << c.name << way;
            }
        }
        EXPECT_EQ(parallel.data, sequential.data) << c.name;
    }
}

// A transfer with a middle stage of its own (a conversion compressing) reads
// the blocks decoded one after the other, and a file that is not RLE never
// takes the decoding path.
TEST_F(ImageBlockSourceTest, DecodesAsideOnlyForRleWithoutAnotherMiddleStage) {
    const Bytes disk = DiskData(400, 512, 5);
    CImageFile writer;
    ASSERT_EQ(WriteImage(writer, m_dir.File("plain.ifu"), TestDrive(400, kBlock), {}, disk, 1), 0);
    CImageFile bz;
    ASSERT_EQ(WriteImage(bz, m_dir.File("bz.ifc"), TestDrive(400, kBlock), {}, disk, 0), 0);
    for (const char* file : {"plain.ifu", "bz.ifc"}) {
        const Delivered d = Transfer(m_dir.File(file), false, false);
        EXPECT_FALSE(d.decodedAside) << file;
        EXPECT_TRUE(d.outcome.Ok()) << file;
        EXPECT_EQ(d.data, disk) << file;
    }
}

} // namespace
