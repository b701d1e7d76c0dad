// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/eraseoperation.h"

#include "core/drive/diskdrive.h"
#include "core/ops/drivewriting.h"
#include "core/ops/operationfailure.h"
#include "core/ops/transferends.h"

#include <cstdlib>

std::string EraseOperation::StatusName() const {
    return m_drive.Name();
}

const ProgressCounter& EraseOperation::Counter() const {
    return m_drive.Progress();
}

std::optional<OverwrittenPart> EraseOperation::Overwritten() const {
    OverwrittenPart part;
    part.drive = m_drive.Name();
    part.total = RangeToProcess(m_drive.Info()).ByteLength();
    // The reported amount is the whole range once any pass has completed. Otherwise it is the
    // current pass's progress if the drive was opened for writing, or 0 if it never was. For
    // example, a first pass cancelled at 400 MB of 1000 MB reports 400 MB, while a cancel during
    // pass 2 after two whole passes reports 1000 MB.
    part.bytes = m_wholePasses.load() > 0 ? part.total
                 : m_writing.load()       ? m_drive.Progress().BytesDone()
                                          : 0;
    part.bytesPerSector = m_drive.Info().BYTESPERSEC;
    return part;
}

void EraseOperation::CloseAfterFailure() {
    m_drive.Close();
}

void EraseOperation::CancelWaits() {
    m_drive.System().CancelAuthorisation();
}

// Passes 0 and 3, and any other number, keep the initial zeros; only pass 1 (0xFF) and pass 2
// (random) replace them.
std::vector<std::uint8_t> EraseOperation::PassPattern(int pass, std::size_t blockSize) {
    std::vector<std::uint8_t> pattern(blockSize, 0x00);
    if (pass == 1) {
        pattern.assign(blockSize, 0xFF);
    } else if (pass == 2) {
        for (std::uint8_t& byte : pattern) {
            // Only the low eight bits of each rand() value are kept, one call per byte.
            byte = static_cast<std::uint8_t>(std::rand() & 0xFF);
        }
    }
    return pattern;
}

int EraseOperation::Run(OperationContext& context) {
    context.PostStarting();
    if (!m_secure) {
        // A plain erase is a single pass, pattern 0 (zeros), treated as the last pass.
        return RunPass(context, 0, true);
    }
    // One seed for the whole operation: the random pass continues the sequence.
    std::srand(0);
    for (int pass = 0; pass < kSecurePasses; ++pass) {
        const bool last = pass == kSecurePasses - 1;
        // A failing pass returns its negative code at once; the passes before it remain written.
        if (int rc = RunPass(context, pass, last); rc != 0) {
            return rc;
        }
        // The cancelled pass has already told the system of the new contents and closed the drive,
        // so leaving here returns 0 with nothing left open.
        if (context.CancelRequested()) {
            break;
        }
    }
    return 0;
}

int EraseOperation::RunPass(OperationContext& context, int pass, bool last) {
    // Every pass opens the drive and unmounts its volumes again, because RunPass closes the drive
    // at its end.
    if (OpenDriveForWriting(m_drive, context.Ui()) != 0) {
        return ReportFailure(context, m_drive.Error(), -1);
    }
    m_drive.BeginTransfer(false);
    // From here on Overwritten reports the drive counter's progress instead of 0.
    m_writing.store(true);
    const std::uint32_t blockSize = TransferBlockSize(m_drive.Info());
    const std::vector<std::uint8_t> pattern = PassPattern(m_secure ? pass : 0, blockSize);
    PatternBlockSource source(pattern, RangeToProcess(m_drive.Info()).ByteLength(), context);
    BlockPipeline::Stages stages;
    stages.source = [&](TransferChunk& chunk) { return source.Fill(chunk); };
    stages.target = [&](TransferChunk& chunk) { return WriteBlockToDrive(m_drive, chunk); };
    const BlockPipeline::Outcome outcome =
        RunTransfer(context, blockSize, stages, m_secure ? static_cast<std::uint32_t>(pass) : 0);
    context.PostFinalUpdate();
    if (!outcome.Ok()) {
        // The error is copied before UpdateProperties, which can replace the drive's error, so the
        // text shown is that of the failed write.
        const CErrorInfo failure = m_drive.Error();
        m_drive.UpdateProperties();
        return ReportFailure(context, outcome, failure, -2);
    }
    if (!context.CancelRequested()) {
        ++m_wholePasses;
    }
    // After the last pass, or the one the user cancelled, the system learns of
    // the new contents.
    if (last || context.CancelRequested()) {
        // A result of 1 only adds a warning and the pass still succeeds; -1 fails with -3.
        const int finished = FinishDriveWriting(m_drive);
        if (finished < 0) {
            return ReportFailure(context, m_drive.Error(), -3);
        }
        if (finished > 0) {
            TellPartitionsShowLater(context.Ui(), m_drive);
        }
    }
    // The drive is closed after every pass, cancelled or not.
    if (m_drive.Close() != 0) {
        return ReportFailure(context, m_drive.Error(), -4);
    }
    return 0;
}
