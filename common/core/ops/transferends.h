// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/transfer/blockpipeline.h"
#include "core/util/sectorrange.h"

#include <cstdint>
#include <vector>

class CDiskDrive;
class CImageFile;
class OperationContext;
class ProgressCounter;

// The drive ends of a transfer and the fill pattern of an erase (the image ends
// are beside the image file: ImageBlockSource, ImageBlockTarget). Each walks its
// object sequentially from the start; a failure leaves its text in the object's
// error record. A source stops (ends) early once the user has asked to cancel,
// so that it does not read ahead for nothing.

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
    int ReadSectorBySector(TransferChunk& chunk, const SectorRange& block);

    CDiskDrive& m_drive;
    OperationContext& m_context;
    SectorRange m_left; // the sectors not read yet
    std::uint32_t m_blockSize;
    std::vector<std::uint64_t> m_badSectors;
    bool m_gone = false;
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
