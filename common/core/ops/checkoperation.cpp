// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/checkoperation.h"

#include "core/codec/crc32.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imageblocksource.h"
#include "core/image/imagefile.h"
#include "core/ops/operationfailure.h"
#include "core/ops/transferends.h"

std::string CheckOperation::StatusName() const {
    return m_image.FileName();
}

void CheckOperation::CloseAfterFailure() {
    m_image.CloseFile();
}

int CheckOperation::Run(OperationContext& context) {
    context.PostStarting();
    Crc32 crc;
    // Each step that can fail has its own negative code (-1 to -4), returned after ReportFailure
    // has shown the image's error text.
    if (m_image.OpenFile(platform::File::ReadAccess) != 0) {
        return ReportFailure(context, m_image.Error(), -1);
    }
    if (m_image.BeginRead(nullptr) != 0) {
        return ReportFailure(context, m_image.Error(), -2);
    }
    const DriveInfo& info = m_image.Info();
    // The counter is started with the byte length of the sectors to process, not the file size, so
    // that 100 percent is reached when the last block of that range has been hashed.
    const std::uint64_t bytes = RangeToProcess(info).ByteLength();
    const std::uint32_t blockSize = TransferBlockSize(info);
    m_progress.Start(bytes, info.Formatter.FloppyFlag);

    ImageBlockSource source(m_image, bytes, blockSize, [&context] { return context.CancelRequested(); });
    BlockPipeline::Stages stages;
    // The only target is the CRC, so nothing is written anywhere and the image is only read.
    stages.target = [&](TransferChunk& chunk) {
        crc.Update(chunk.data, chunk.length);
        return 0;
    };
    source.Install(stages);
    const BlockPipeline::Outcome outcome = RunTransfer(context, blockSize, stages, 0, &m_progress);
    context.PostFinalUpdate();
    if (!outcome.Ok()) {
        return ReportFailure(context, outcome, m_image.Error(), -3);
    }
    if (m_image.CloseFile() != 0) {
        return ReportFailure(context, m_image.Error(), -4);
    }
    // After a cancel the CRC covers only part of the data, so comparing it would report corruption
    // that isn't there. The file is already closed, no message is shown and m_intact is left as it
    // was.
    if (context.CancelRequested()) {
        return 0;
    }
    // The stored value is read from the file's facts at BeginRead, and the computed one covers
    // exactly the bytes that passed through the target.
    m_intact = crc.Value() == m_image.FileInfo().Crc32;
    if (m_intact) {
        context.Ui().ShowMessage(UiText(Msg::FileVerified), MessageIcon::Information);
    } else {
        context.Ui().ShowMessage(UiText(Msg::FileCorrupt), MessageIcon::Error);
    }
    return 0;
}
