// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/verifypass.h"

#include "core/drive/diskdrive.h"
#include "core/format/progresscounter.h"
#include "core/ops/operation.h"
#include "core/ops/operationcode.h"
#include "core/ops/transferends.h"
#include "core/verify/writtenchecksums.h"

#include <algorithm>

namespace {

// Reads the written bytes back, block by block.
class ReadBackSource {
public:
    ReadBackSource(CDiskDrive& drive, std::uint64_t bytes, OperationContext& context)
        : m_drive(drive), m_bytes(bytes), m_context(context) {}

    int Fill(TransferChunk& chunk) {
        if (m_offset >= m_bytes || m_context.CancelRequested()) {
            return BlockPipeline::kEnded;
        }
        const std::uint32_t sectorSize = m_drive.Info().BYTESPERSEC == 0 ? 512 : m_drive.Info().BYTESPERSEC;
        const auto length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk.capacity, m_bytes - m_offset));
        const std::uint32_t sectors = (length + sectorSize - 1) / sectorSize;
        std::uint32_t got = 0;
        // Read around the cache, so that the medium answers and not the copy of
        // what was just written. A block that cannot be read comes back as
        // marker sectors, which differ from what was written.
        const int rc = m_drive.ReadSectors(chunk.data, sectors * sectorSize, got, true, 1,
                                           m_offset / sectorSize, sectors);
        if (rc == -2) {
            return -1;
        }
        chunk.offset = m_offset;
        chunk.length = std::min<std::size_t>(got, length);
        if (chunk.length == 0) {
            return BlockPipeline::kEnded; // the drive ends: the rest is missing
        }
        m_offset += chunk.length;
        if (chunk.length < length) {
            m_offset = m_bytes; // the drive ends here
        }
        return BlockPipeline::kFilled;
    }

private:
    CDiskDrive& m_drive;
    std::uint64_t m_bytes;
    OperationContext& m_context;
    std::uint64_t m_offset = 0;
};

} // namespace

int VerifyPass::Run(OperationContext& context, ProgressCounter& counter) {
    m_cancelled = false;
    m_differing = DifferingSectors();
    const std::uint64_t bytes = m_checksums.BytesRecorded();
    counter.Start(bytes, m_drive.Info().IsFloppy() ? 1 : 0);
    m_outcome = BlockPipeline::Outcome();
    if (m_drive.SetPosition(0) != 0) {
        m_outcome.failed = BlockPipeline::Stage::Source;
        return -1;
    }
    ReadBackSource source(m_drive, bytes, context);
    BlockPipeline::Stages stages;
    stages.source = [&source](TransferChunk& chunk) { return source.Fill(chunk); };
    stages.target = [this](TransferChunk& chunk) {
        m_checksums.Compare(chunk.data, chunk.length);
        return 0;
    };
    m_outcome = RunTransfer(context, m_blockSize, stages, kPhaseVerifying, &counter);
    if (!m_outcome.Ok()) {
        return -2;
    }
    if (m_outcome.stopped || context.CancelRequested()) {
        m_cancelled = true;
        return 0;
    }
    m_checksums.FinishComparing();
    m_differing = m_checksums.Differing();
    return 0;
}
