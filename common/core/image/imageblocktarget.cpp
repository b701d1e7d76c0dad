// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imageblocktarget.h"

#include "core/image/imagefile.h"

#include <thread>

ImageBlockTarget::ImageBlockTarget(CImageFile& image, std::size_t blockSize)
    : m_image(image), m_alone(image.EncodesBlocksAlone(blockSize)) {}

void ImageBlockTarget::Install(BlockPipeline::Stages& stages) {
    // Without work for a middle stage a block would only change threads once
    // more on its way to the file.
    if (m_image.EncodesBlocks()) {
        stages.transform = [this](TransferChunk& chunk) { return m_image.EncodeBlock(chunk); };
        const unsigned cores = std::thread::hardware_concurrency();
        stages.transformThreads = m_alone && cores > 1 ? cores : 1;
    }
    stages.target = [this](const TransferChunk& chunk) { return m_image.WriteEncoded(chunk); };
}
