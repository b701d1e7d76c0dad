// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/crc32.h"
#include "core/transfer/blockpipeline.h"

#include <cstdint>
#include <functional>

class CImageFile;

// An image file that is open and begun reading as the source of a transfer:
// `bytes` bytes of its data region from the start, in blocks of `blockSize`
// bytes (the image's block size). A failure leaves its text in the image's
// error record. It stops early once `stopRequested` says so (the user asked to
// cancel), so that it does not read ahead for nothing.
//
// Where the file's blocks are stored each on its own (RLE) and the transfer has
// no other middle stage, they are read ahead undecoded, decoded on one thread
// per core, and judged in order before the target takes them; otherwise each
// block is read, decoded and judged on the reading thread. Either way the
// failures of any step are reported in the order of the data, as the source's.
class ImageBlockSource {
public:
    ImageBlockSource(CImageFile& image, std::uint64_t bytes, std::uint32_t blockSize,
                     std::function<bool()> stopRequested);
    // Makes this object the source of `stages`: after any middle stage of the
    // target has been installed.
    void Install(BlockPipeline::Stages& stages);

    // After the transfer: whether the data handed out are not the file's whole
    // data region as its CRC-32 records it. Only a transfer that handed out the
    // whole region (not cut short, not just the used sectors of a larger one)
    // can be judged; a raw image records no CRC-32 and is never judged corrupt.
    bool DataCorrupt() const;

private:
    int Fill(TransferChunk& chunk);
    int FillStored(TransferChunk& chunk);
    int Decode(TransferChunk& chunk);
    int Settle(TransferChunk& chunk);
    // The bytes still wanted of the next block.
    std::size_t Wanted() const;
    // Hands out the next `length` bytes of the data in `chunk`; none is the end.
    int Deliver(TransferChunk& chunk, std::size_t length);

    CImageFile& m_image;
    std::function<bool()> m_stopRequested;
    std::uint64_t m_total;
    std::uint32_t m_blockSize;
    std::uint64_t m_offset = 0; // bytes delivered (decoding aside: judged by Settle)
    bool m_streamEnded = false; // decoding aside: the reading thread has met the end
    Crc32 m_crc;                // of the bytes handed out, in order
};
