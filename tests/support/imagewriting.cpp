// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/imagewriting.h"

#include "core/image/imagefile.h"

#include <algorithm>

int WriteTestImage(const std::string& path, const DriveInfo& drive, const PartitionList& partitions,
                   const std::vector<std::uint8_t>& data, const std::string& description,
                   std::int32_t compressionMethod) {
    CImageFile image;
    image.SetFileName(path);
    image.SetCompressionMethod(compressionMethod);
    image.FileInfo().Description = description;
    if (const int rc = image.OpenFile(platform::File::WriteAccess); rc != 0) {
        return rc;
    }
    // BeginWrite receives the empty buffer, and the loop uses its size as the block length. The
    // loop therefore advances only if BeginWrite gives the buffer a size.
    std::vector<std::uint8_t> buffer;
    if (const int rc = image.BeginWrite(&drive, &partitions, &buffer); rc != 0) {
        return rc;
    }
    // total is the data region in bytes: the sectors to process times the sector size, both taken
    // from the info that BeginWrite set up.
    const std::uint64_t total = SectorsToProcess(image.Info()) * image.Info().BYTESPERSEC;
    while (image.Progress().BytesDone() < total) {
        const std::uint64_t done = image.Progress().BytesDone();
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done));
        // Zeroing first pads the last short block, and anything past the end of data, with zeros.
        // Data beyond total is never written.
        std::fill(buffer.begin(), buffer.end(), 0);
        if (done < data.size()) {
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done),
                        std::min<std::uint64_t>(length, data.size() - done), buffer.begin());
        }
        std::size_t written = 0;
        if (const int rc = image.WriteBlock(buffer.data(), length, written); rc != 0) {
            return rc;
        }
    }
    // Each step runs only if the one before returned 0, and the first non-zero result is returned.
    if (const int rc = image.EndWrite(); rc != 0) {
        return rc;
    }
    if (const int rc = image.WriteInfo(); rc != 0) {
        return rc;
    }
    return image.CloseFile();
}
