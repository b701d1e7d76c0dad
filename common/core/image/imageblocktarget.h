// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/transfer/blockpipeline.h"

#include <cstddef>

class CImageFile;

// An image file that is open and begun writing as the target of a transfer of
// blocks of up to `blockSize` bytes: its EncodeBlock (CRC-32 and compression) is
// the middle stage, its WriteEncoded the target stage. Where the file's codec
// stores each block on its own (RLE), the blocks are encoded on one thread per
// core and joined in order as they are written. A failure leaves its text in
// the image's EncodeError() (middle stage) or Error() (target).
class ImageBlockTarget {
public:
    ImageBlockTarget(CImageFile& image, std::size_t blockSize);
    // Makes this object the middle and the target stage of `stages`.
    void Install(BlockPipeline::Stages& stages);

private:
    CImageFile& m_image;
    bool m_alone;
};
