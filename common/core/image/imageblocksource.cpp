// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imageblocksource.h"

#include "core/image/imagefile.h"

#include <algorithm>
#include <thread>

ImageBlockSource::ImageBlockSource(CImageFile& image, std::uint64_t bytes, std::uint32_t blockSize,
                                   std::function<bool()> stopRequested)
    : m_image(image), m_stopRequested(std::move(stopRequested)), m_total(bytes), m_blockSize(blockSize) {}

void ImageBlockSource::Install(BlockPipeline::Stages& stages) {
    if (stages.transform || !m_image.DecodesBlocksAlone()) {
        stages.source = [this](TransferChunk& chunk) { return Fill(chunk); };
        return;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    stages.source = [this](TransferChunk& chunk) { return FillStored(chunk); };
    stages.transform = [this](TransferChunk& chunk) { return Decode(chunk); };
    stages.transformThreads = cores > 1 ? cores : 1;
    stages.settle = [this](TransferChunk& chunk) { return Settle(chunk); };
}

std::size_t ImageBlockSource::Wanted() const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(m_blockSize, m_total - m_offset));
}

// Every step on the reading thread, one block after the other.
int ImageBlockSource::Fill(TransferChunk& chunk) {
    if (m_offset >= m_total || m_stopRequested()) {
        return BlockPipeline::kEnded;
    }
    const std::size_t size = Wanted();
    m_image.FetchBlock(chunk, size);
    CImageFile::DecodeBlock(chunk, m_blockSize);
    std::size_t taken = 0;
    if (int rc = m_image.TakeBlock(chunk, size, taken); rc != 0) {
        return rc;
    }
    // The image object reports a data region that ends too early itself;
    // nothing more to come is the end.
    return Deliver(chunk, taken);
}

// The reading thread when decoding aside: stored blocks up to the stream's end.
// Its end or a failure travels as one more block, for Settle to judge in order:
// the data may be complete before it, and then neither matters.
int ImageBlockSource::FillStored(TransferChunk& chunk) {
    if (m_streamEnded || m_total == 0 || m_stopRequested()) {
        return BlockPipeline::kEnded;
    }
    const int status = m_image.FetchBlock(chunk, m_blockSize);
    m_streamEnded = status < 0 || status == CImageFile::kStreamEnded;
    return BlockPipeline::kFilled;
}

int ImageBlockSource::Decode(TransferChunk& chunk) {
    CImageFile::DecodeBlock(chunk, m_blockSize);
    return 0;
}

int ImageBlockSource::Settle(TransferChunk& chunk) {
    if (m_offset >= m_total) {
        return BlockPipeline::kEnded; // read ahead past the data wanted
    }
    std::size_t taken = 0;
    if (int rc = m_image.TakeBlock(chunk, Wanted(), taken); rc != 0) {
        return rc;
    }
    return Deliver(chunk, taken);
}

bool ImageBlockSource::DataCorrupt() const {
    const ImageFileInfo& file = m_image.FileInfo();
    if (m_image.Kind() == kImageRaw || m_offset != m_total || m_total != file.UncompressedSize) {
        return false;
    }
    return m_crc.Value() != file.Crc32;
}

int ImageBlockSource::Deliver(TransferChunk& chunk, std::size_t length) {
    if (length == 0) {
        return BlockPipeline::kEnded;
    }
    chunk.offset = m_offset;
    chunk.length = length;
    m_offset += length;
    // Judged here, in the order of the data, and not by the target: a write
    // should know the disk now holds damaged data, a conversion must not seal
    // damaged data under a fresh CRC. A raw image records no CRC to judge by.
    if (m_image.Kind() != kImageRaw) {
        m_crc.Update(chunk.data, length);
    }
    return BlockPipeline::kFilled;
}
