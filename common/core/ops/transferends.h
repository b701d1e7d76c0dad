// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/blockpipeline.h"

#include <cstdint>
#include <vector>

class CDiskDrive;
class CImageFile;
class OperationContext;
class ProgressCounter;
struct DriveInfo;

// The ends of a transfer: a drive, an image file or a fill pattern as a source
// of blocks, a drive or an image file as a target. Each walks its object
// sequentially from the start; a failure leaves its text in the object's error
// record. A source stops (ends) early once the user has asked to cancel, so that
// it does not read ahead for nothing.

// The transfer block size of a drive or image description: BUFFERSIZE, or the
// default rule where a description carries none.
std::uint32_t TransferBlockSize(const DriveInfo& info);

// Reads `sectors` sectors of an open drive in blocks of `blockSize` bytes. A
// block the drive delivers short (or not at all) is completed with zeros. A block
// that cannot be read fails the transfer, unless bad sectors are kept: then it
// is read again sector by sector with the retry count, each sector that stays
// unreadable is kept as a marker sector and listed (numbered from 1), and a block
// event is posted after each sector. A drive that has gone always fails.
class DriveBlockSource {
public:
    DriveBlockSource(CDiskDrive& drive, std::uint64_t sectors, std::uint32_t blockSize,
                     OperationContext& context);

    int Fill(TransferChunk& chunk);

    // The sectors kept as markers, numbered from 1, in the order met.
    const std::vector<std::uint64_t>& BadSectors() const { return m_badSectors; }
    // True when the last failure was the drive or its medium going away.
    bool DriveGone() const { return m_gone; }

private:
    int ReadSectorBySector(TransferChunk& chunk, std::uint32_t length, std::uint64_t sector);

    CDiskDrive& m_drive;
    OperationContext& m_context;
    std::uint64_t m_total;
    std::uint32_t m_blockSize;
    std::uint32_t m_sectorSize;
    std::uint64_t m_offset = 0;
    std::vector<std::uint64_t> m_badSectors;
    bool m_gone = false;
};

// Reads the sectors to process of an image file that is open and begun reading,
// in blocks of `blockSize` bytes. Where the file's blocks decode alone (RLE) and
// the transfer has no other middle stage, they are read ahead undecoded, decoded
// on one thread per core, and counted in order before the target takes them;
// the failures of any step are reported in the order of the data, as the
// source's.
class ImageBlockSource {
public:
    ImageBlockSource(CImageFile& image, std::uint64_t bytes, std::uint32_t blockSize,
                     OperationContext& context);
    // Makes this object the source of `stages`: after any middle stage of the
    // target has been installed.
    void Install(BlockPipeline::Stages& stages);

private:
    int Fill(TransferChunk& chunk);
    int FillStored(TransferChunk& chunk);
    int Decode(TransferChunk& chunk);
    int Settle(TransferChunk& chunk);
    // Hands out the next `length` bytes of the data in `chunk`; none is the end.
    int Deliver(TransferChunk& chunk, std::size_t length);

    CImageFile& m_image;
    OperationContext& m_context;
    std::uint64_t m_total;
    std::uint32_t m_blockSize;
    std::uint64_t m_offset = 0; // bytes delivered (decoding: counted by Settle)
    bool m_streamEnded = false; // decoding: the reading thread has met the end
};

// Blocks of one repeated content (the passes of an erase): `bytes` bytes in
// blocks of the pattern's length.
class PatternBlockSource {
public:
    PatternBlockSource(const std::vector<std::uint8_t>& pattern, std::uint64_t bytes,
                       OperationContext& context);
    int Fill(TransferChunk& chunk);

private:
    const std::vector<std::uint8_t>& m_pattern;
    OperationContext& m_context;
    std::uint64_t m_total;
    std::uint64_t m_offset = 0;
};

// Opens `image` for writing, which creates or empties its file. `created` tells
// afterwards whether a file stands there that this call made or emptied, also
// when the open failed half-way, so that the caller knows whether there is a
// half-written file to remove when its operation does not complete.
int OpenImageForWriting(CImageFile& image, bool& created);

// An image file that is open and begun writing, as a target: Encode is the
// middle stage (CRC-32 and compression), Write the target stage. Where the
// file's codec stores each block alone (RLE), the blocks are encoded on one
// thread per core and the CRC-32 is taken as they are written, in order.
class ImageBlockTarget {
public:
    ImageBlockTarget(CImageFile& image, std::size_t blockSize);
    // Makes this object the middle and the target stage of `stages`.
    void Install(BlockPipeline::Stages& stages);
    int Encode(TransferChunk& chunk);
    int Write(TransferChunk& chunk);

private:
    CImageFile& m_image;
    bool m_alone;
};

// Writes the blocks to an open drive at its current position, which follows
// the blocks from the drive's start.
int WriteBlockToDrive(CDiskDrive& drive, const TransferChunk& chunk);

// Runs a transfer the way every worker must: the block event with `phase` after
// each block the target took, `counter` (when given) advanced by it, and the
// cancel request polled after each block. A pipeline that cannot get its memory
// fails as its source stage with BlockPipeline::kThrew.
BlockPipeline::Outcome RunTransfer(OperationContext& context, std::uint32_t blockSize,
                                   BlockPipeline::Stages stages, std::uint32_t phase,
                                   ProgressCounter* counter = nullptr);
