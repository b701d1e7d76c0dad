// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/convertoperation.h"

#include "core/image/imageblocksource.h"
#include "core/image/imageblocktarget.h"
#include "core/image/imagefile.h"
#include "core/ops/operationfailure.h"
#include "core/ops/transferends.h"

std::string ConvertOperation::StatusName() const {
    return m_destination.FileName();
}

const ProgressCounter& ConvertOperation::Counter() const {
    return m_destination.Progress();
}

// Both files are closed whichever step failed, including ones that were never opened.
void ConvertOperation::CloseAfterFailure() {
    m_source.CloseFile();
    m_destination.CloseFile();
}

int ConvertOperation::Run(OperationContext& context) {
    context.PostStarting();
    if (m_source.OpenFile(platform::File::ReadAccess) != 0) {
        return ReportFailure(context, m_source.Error(), -1);
    }
    if (m_destination.OpenFile(platform::File::WriteAccess) != 0) {
        return ReportFailure(context, m_destination.Error(), -2);
    }
    if (m_source.BeginRead(nullptr) != 0) {
        return ReportFailure(context, m_source.Error(), -3);
    }
    // The destination is given the source's drive facts and partition list, so the new file
    // describes the same disk and range as the source.
    if (m_destination.BeginWrite(&m_source.Info(), &m_source.Partitions(), nullptr) != 0) {
        return ReportFailure(context, m_destination.Error(), -4);
    }
    // The description is only copied into memory here; it reaches the new file when WriteInfo runs
    // after the last block.
    m_destination.FileInfo().Description = m_source.FileInfo().Description;

    const DriveInfo& info = m_source.Info();
    const std::uint32_t blockSize = TransferBlockSize(info);
    ImageBlockSource source(m_source, RangeToProcess(info).ByteLength(), blockSize,
                            [&context] { return context.CancelRequested(); });
    ImageBlockTarget target(m_destination, blockSize);
    BlockPipeline::Stages stages;
    // Both ends install their callbacks into one Stages: the source fills each chunk from the
    // source image and the target hands it to the destination.
    target.Install(stages);
    source.Install(stages);
    const BlockPipeline::Outcome outcome = RunTransfer(context, blockSize, stages, 0);
    context.PostFinalUpdate();
    if (!outcome.Ok()) {
        // The text shown is chosen by the stage that failed. A source stage shows the source's
        // read error, the transform stage shows the destination's encoder error, and the target
        // stage shows the destination's write error.
        const CErrorInfo& failure = outcome.failed == BlockPipeline::Stage::Source ? m_source.Error()
                                    : outcome.failed == BlockPipeline::Stage::Transform
                                        ? m_destination.EncodeError()
                                        : m_destination.Error();
        return ReportFailure(context, outcome, failure, -5);
    }
    // DataCorrupt is checked only when the whole range was read; a cancelled read proves nothing
    // about the data.
    if (!context.CancelRequested() && source.DataCorrupt()) {
        // Sealed under a fresh CRC-32 the damage could never be found again;
        // closed unfinished, the destination is not made at all.
        CErrorInfo corrupt;
        corrupt.SetError(0, Msg::FileCorrupt);
        return ReportFailure(context, corrupt, -9);
    }
    // On a cancel both EndWrite and WriteInfo are skipped and the destination is left unsealed.
    // Because of the short circuit, WriteInfo runs only when EndWrite succeeded.
    if (!context.CancelRequested() && (m_destination.EndWrite() != 0 || m_destination.WriteInfo() != 0)) {
        return ReportFailure(context, m_destination.Error(), -6);
    }
    // The source is closed before the destination, and each close failure has its own code (-7,
    // -8).
    if (m_source.CloseFile() != 0) {
        return ReportFailure(context, m_source.Error(), -7);
    }
    if (m_destination.CloseFile() != 0) {
        return ReportFailure(context, m_destination.Error(), -8);
    }
    return 0;
}
