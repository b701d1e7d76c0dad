// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/transferends.h"

#include "core/drive/diskdrive.h"
#include "core/image/imagefile.h"
#include "core/ops/operation.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <cstring>
#include <new>

// m_left starts as sectors 0 up to `sectors`, at the drive's sector size, so reading always begins
// at the first sector.
DriveBlockSource::DriveBlockSource(CDiskDrive& drive, std::uint64_t sectors, std::uint32_t blockSize,
                                   OperationContext& context)
    : m_drive(drive), m_context(context), m_left(0, sectors, drive.Info().BYTESPERSEC),
      m_blockSize(blockSize) {}

// Return values: kEnded when no sectors are left or a cancel was asked; -1 when the drive is gone;
// -2 when a block is unreadable and bad sectors are not kept; -3 when the drive cannot be
// repositioned after a short read.
int DriveBlockSource::Fill(TransferChunk& chunk) {
    if (m_left.Empty() || m_context.CancelRequested()) {
        return BlockPipeline::kEnded;
    }
    // The next block is taken off the front of m_left, which keeps the reads strictly sequential.
    const SectorRange block = m_left.SplitBlock(m_blockSize);
    const auto length = static_cast<std::uint32_t>(block.ByteLength());
    std::uint32_t got = 0;
    // The whole block is tried once; the retry count is only used by the sector-by-sector read.
    int rc = m_drive.ReadSectors(chunk.data, length, got, false, 1, block.Start(),
                                 static_cast<std::uint32_t>(block.Count()));
    // The drive returns -2 when it or its medium has gone; m_gone records this for DriveGone.
    if (rc == -2) {
        m_gone = true;
        return -1;
    }
    if (rc != 0) {
        if (!m_context.Options().ReadBadSectors) {
            return -2;
        }
        // The sector-by-sector read writes each sector into its own place in the chunk, over
        // whatever the failed block read left there.
        if (int failed = ReadSectorBySector(chunk, block); failed != 0) {
            return failed;
        }
    } else if (got < length) {
        // A drive that delivers less than asked without an error (nothing at all,
        // for one) gives zeros for the rest; the next block starts where it should.
        std::memset(chunk.data + got, 0, length - got);
        // The position is only moved when some bytes arrived. For example, a 65536-byte block
        // delivered as 40960 bytes gets 24576 zero bytes, and the drive is moved to the block's
        // end.
        if (got > 0 && m_drive.SetPosition(block.ByteEnd()) != 0) {
            return -3;
        }
    }
    // The chunk always claims the full block length, zero-filled part included, so the image's
    // offsets stay aligned with the drive's sectors.
    chunk.offset = block.ByteOffset();
    chunk.length = length;
    return BlockPipeline::kFilled;
}

int DriveBlockSource::ReadSectorBySector(TransferChunk& chunk, const SectorRange& block) {
    // RetryCount is passed as the number of attempts for each single sector.
    const int attempts = static_cast<int>(m_context.Options().RetryCount);
    const std::uint32_t sectorSize = block.SectorSize();
    for (std::uint64_t i = 0; i < block.Count(); ++i) {
        const SectorRange sector = block.Sector(i);
        // Sector i of the block lands at i times the sector size; for example sector 3 of 512-byte
        // sectors starts at byte 1536.
        std::uint8_t* place = chunk.data + i * sectorSize;
        std::uint32_t got = 0;
        int rc = m_drive.ReadSectors(place, sectorSize, got, true, attempts, sector.Start(), 1);
        if (rc == -2) {
            m_gone = true;
            return -1;
        }
        // The list numbers sectors from 1, so drive sector 0 is listed as 1.
        if (rc != 0) {
            // The sector holds the marker and the drive has moved past it.
            m_badSectors.push_back(sector.Start() + 1);
        } else if (got < sectorSize) {
            std::memset(place + got, 0, sectorSize - got);
            // Unlike the block read, the position is moved even when nothing of the sector
            // arrived.
            if (m_drive.SetPosition(sector.ByteEnd()) != 0) {
                return -3;
            }
        }
        // One event per sector keeps the display moving during slow retries.
        m_context.PostBlockDone(0);
        // On a cancel the loop stops early and 0 is still returned, so Fill hands the chunk on as
        // filled; the next Fill then ends on the cancel request.
        if (m_context.CancelRequested()) {
            break;
        }
    }
    return 0;
}

// The pattern is held by reference, so it must outlive the source.
PatternBlockSource::PatternBlockSource(const std::vector<std::uint8_t>& pattern, std::uint64_t bytes,
                                       OperationContext& context)
    : m_pattern(pattern), m_context(context), m_total(bytes) {}

int PatternBlockSource::Fill(TransferChunk& chunk) {
    if (m_offset >= m_total || m_context.CancelRequested()) {
        return BlockPipeline::kEnded;
    }
    // Each chunk is the pattern's length, except the last one, which is cut to what remains. For
    // example, a 1 MiB pattern over 2.5 MiB gives chunks of 1, 1 and 0.5 MiB. chunk.data must hold
    // at least the pattern's length.
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_pattern.size(), m_total - m_offset));
    std::memcpy(chunk.data, m_pattern.data(), length);
    chunk.offset = m_offset;
    chunk.length = length;
    m_offset += length;
    return BlockPipeline::kFilled;
}

int WriteBlockToDrive(CDiskDrive& drive, const TransferChunk& chunk) {
    // A drive that reports a sector size of 0 is treated as having 512-byte sectors, so the range
    // below never divides by zero.
    const std::uint32_t sectorSize = drive.Info().BYTESPERSEC == 0 ? 512 : drive.Info().BYTESPERSEC;
    const SectorRange sectors = SectorRange::FromBytes(chunk.offset, chunk.length, sectorSize);
    std::uint32_t written = 0;
    return drive.WriteSectors(chunk.data, static_cast<std::uint32_t>(chunk.length), written, sectors.Start(),
                              static_cast<std::uint32_t>(sectors.Count()));
}

BlockPipeline::Outcome RunTransfer(OperationContext& context, std::uint32_t blockSize,
                                   BlockPipeline::Stages stages, std::uint32_t phase,
                                   ProgressCounter* counter) {
    // A block size of 0 is raised to 1, and the depth of the pipeline follows the number of
    // transform threads.
    BlockPipeline pipeline(std::max<std::uint32_t>(blockSize, 1),
                           BlockPipeline::DepthFor(stages.transformThreads));
    // A failed allocation is reported as a thrown source failure carrying the bad_alloc text, so
    // callers report it the same way as any other source failure.
    if (!pipeline.Allocated()) {
        BlockPipeline::Outcome outcome;
        outcome.failed = BlockPipeline::Stage::Source;
        outcome.code = BlockPipeline::kThrew;
        outcome.exception = std::bad_alloc().what();
        return outcome;
    }
    // Returning false stops the pipeline after the current block once a cancel is requested.
    // `context` is captured by reference, which holds only for the duration of pipeline.Run.
    stages.afterBlock = [&context, counter, phase](const TransferChunk& chunk) {
        if (counter) {
            counter->Add(chunk.length);
        }
        context.PostBlockDone(phase);
        return !context.CancelRequested();
    };
    return pipeline.Run(stages);
}
