// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/readdiskoperation.h"

#include "core/drive/diskdrive.h"
#include "core/image/imageblocktarget.h"
#include "core/image/imagefile.h"
#include "core/ops/operationfailure.h"
#include "core/ops/transferends.h"

// The drive's name is the one the status texts show for this operation.
std::string ReadDiskOperation::StatusName() const {
    return m_drive.Name();
}

const ProgressCounter& ReadDiskOperation::Counter() const {
    // Advanced as blocks reach the file.
    return m_image.Progress();
}

// The image is closed before the drive, matching the cancel path in Run.
void ReadDiskOperation::CloseAfterFailure() {
    m_image.CloseFile();
    m_drive.Close();
}

// Cancels a pending authorisation request of the drive's system, so that a worker waiting on it
// can return.
void ReadDiskOperation::CancelWaits() {
    m_drive.System().CancelAuthorisation();
}

// The steps run in a fixed order: open the drive for reading, open the image for writing, start
// its header with the drive's info and partitions, then transfer. Each step that fails returns its
// own negative code, from -1 to -8.
int ReadDiskOperation::Run(OperationContext& context) {
    context.PostStarting();
    if (m_drive.Open(kGenericRead) != 0) {
        return ReportFailure(context, m_drive.Error(), -1);
    }
    if (m_image.OpenFile(platform::File::WriteAccess) != 0) {
        return ReportFailure(context, m_image.Error(), -2);
    }
    if (m_image.BeginWrite(&m_drive.Info(), &m_drive.Partitions(), nullptr) != 0) {
        return ReportFailure(context, m_image.Error(), -3);
    }
    m_drive.BeginTransfer(false);

    // The same block size is given to the drive source, the image target and the pipeline, so
    // every chunk the source fills fits what the target expects.
    const std::uint32_t blockSize = TransferBlockSize(m_drive.Info());
    DriveBlockSource source(m_drive, SectorsToProcess(m_drive.Info()), blockSize, context);
    ImageBlockTarget target(m_image, blockSize);
    BlockPipeline::Stages stages;
    stages.source = [&](TransferChunk& chunk) { return source.Fill(chunk); };
    target.Install(stages);
    // Phase 0: reading has only one phase.
    const BlockPipeline::Outcome outcome = RunTransfer(context, blockSize, stages, 0);
    context.PostFinalUpdate();
    // The bad-sector list is copied before the outcome is judged, so the image holds it on every
    // path that follows.
    m_image.BadSectors() = source.BadSectors();

    // An encoder failure and a file write failure both return -5; they differ only in whose error
    // text is reported.
    switch (outcome.failed) {
    case BlockPipeline::Stage::Source:
        return ReportFailure(context, outcome, m_drive.Error(), -4);
    case BlockPipeline::Stage::Transform:
        return ReportFailure(context, outcome, m_image.EncodeError(), -5);
    case BlockPipeline::Stage::Target:
        return ReportFailure(context, outcome, m_image.Error(), -5);
    case BlockPipeline::Stage::None:
        break;
    }
    if (context.CancelRequested()) {
        // Closed unfinished, the new file goes and any old one stays.
        m_image.CloseFile();
        m_drive.Close();
        return 0;
    }
    // EndWrite finishes the data and WriteInfo then writes the image's facts; a failure in either
    // reports the image's error.
    if (m_image.EndWrite() != 0 || m_image.WriteInfo() != 0) {
        return ReportFailure(context, m_image.Error(), -6);
    }
    // The drive is closed before the image.
    if (m_drive.Close() != 0) {
        return ReportFailure(context, m_drive.Error(), -7);
    }
    // Last: closing puts the whole new file in place of the old one.
    if (m_image.CloseFile() != 0) {
        return ReportFailure(context, m_image.Error(), -8);
    }
    return 0;
}
