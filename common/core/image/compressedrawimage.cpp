// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/compressedrawimage.h"

#include "core/image/decodedstream.h"
#include "core/image/rawimage.h"

#include <limits>
#include <vector>

namespace {
constexpr std::uint32_t kDecodedBlockSize = 1u << 20;
} // namespace

int ReadCompressedRawInfo(const std::string& path, SourceFormat format, std::uint64_t fileSize,
                          DriveInfo& drive, PartitionList& partitions, ImageFileInfo& file,
                          CErrorInfo& error) {
    std::unique_ptr<DecodedStream> stream = MakeDecodedStream(format);
    if (!stream) {
        error.SetError(0, Msg::DecoderUnavailable, path, SourceFormatName(format));
        return -1;
    }
    if (stream->Open(path) != 0) {
        error = stream->Error();
        return -2;
    }
    std::vector<std::uint8_t> head(kRawProbeSize);
    std::size_t got = 0;
    while (got < head.size()) {
        std::size_t n = 0;
        if (stream->Read(head.data() + got, head.size() - got, n) != 0) {
            error = stream->Error();
            return -3;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    head.resize(got);
    const std::optional<std::uint64_t> size = stream->Size();
    DetectRawImage(size.value_or(std::numeric_limits<std::uint64_t>::max()), head, drive, partitions);
    if (!size) {
        // Nothing to count sectors from but the partition table.
        const bool table = !partitions.empty();
        drive.SECTORSTOTAL = drive.SECTORSUSED = table ? drive.SECTORSUSED : 0;
    }
    // Blocks of whole pages go to the disk past the page cache; the raw image
    // rule (a thousandth of the size) makes others. Floppy disks keep their
    // tracks.
    if (!drive.IsFloppy()) {
        drive.BUFFERSIZE = kDecodedBlockSize;
    }
    file = ImageFileInfo();
    file.CompressionAlgorithm = std::string(SourceFormatName(format));
    file.CompressedSize = fileSize;
    file.UncompressedSize = size.value_or(0);
    if (file.UncompressedSize > 0) {
        file.CompressionRatio = static_cast<float>(static_cast<double>(fileSize) * 100.0 /
                                                   static_cast<double>(file.UncompressedSize));
    }
    return 0;
}
