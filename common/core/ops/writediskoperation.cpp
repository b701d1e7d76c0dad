// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/writediskoperation.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imageblocksource.h"
#include "core/image/imagefile.h"
#include "core/ops/drivewriting.h"
#include "core/ops/operationfailure.h"
#include "core/ops/transferends.h"
#include "core/partition/gptbackup.h"
#include "core/records/badsectormarker.h"
#include "core/util/sectorrange.h"

#include <cerrno>
#include <span>
#include <vector>

namespace {

constexpr std::uint32_t kFloppySectorSize = 512;

// One entry per 512-byte unit of a track: 1 where the image holds a marker.
std::vector<std::uint32_t> MarkedUnits(const TransferChunk& chunk) {
    std::vector<std::uint32_t> marked;
    for (std::size_t at = 0; at + kFloppySectorSize <= chunk.length; at += kFloppySectorSize) {
        marked.push_back(IsBadSectorMarker(std::span(chunk.data + at, kFloppySectorSize)) ? 1 : 0);
    }
    return marked;
}

bool AnyMarked(const std::vector<std::uint32_t>& marked) {
    for (std::uint32_t m : marked) {
        if (m != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string WriteDiskOperation::StatusName() const {
    return m_drive.Name();
}

void WriteDiskOperation::CloseAfterFailure() {
    m_image.CloseFile();
    m_drive.Close();
}

int WriteDiskOperation::Run(OperationContext& context) {
    context.PostStarting();
    m_blockSize = TransferBlockSize(m_image.Info());
    return m_drive.Info().IsFloppy() ? RunFloppy(context) : RunDisk(context);
}

int WriteDiskOperation::RunDisk(OperationContext& context) {
    if (m_image.OpenFile(platform::File::ReadAccess) != 0) {
        return ReportFailure(context, m_image.Error(), -1);
    }
    if (OpenDriveForWriting(m_drive) != 0) {
        return ReportFailure(context, m_drive.Error(), -2);
    }
    if (m_image.BeginRead(nullptr) != 0) {
        return ReportFailure(context, m_image.Error(), -3);
    }
    const DriveInfo& info = m_image.Info();
    m_progress.Start(RangeToProcess(info).ByteLength(), info.Formatter.FloppyFlag);
    m_drive.BeginTransfer(false);

    ImageBlockSource source(m_image, RangeToProcess(info).ByteLength(), m_blockSize,
                            [&context] { return context.CancelRequested(); });
    BlockPipeline::Stages stages;
    stages.target = [&](TransferChunk& chunk) { return WriteBlockToDrive(m_drive, chunk); };
    source.Install(stages);
    const BlockPipeline::Outcome outcome =
        RunTransfer(context, m_blockSize, stages, kPhaseWriting, &m_progress);
    context.PostFinalUpdate();
    if (!outcome.Ok()) {
        // The disk has changed all the same: let the system see what it holds
        // now, then tell what went wrong.
        const CErrorInfo failure =
            outcome.failed == BlockPipeline::Stage::Source ? m_image.Error() : m_drive.Error();
        m_drive.UpdateProperties();
        return ReportFailure(context, outcome, failure, -4);
    }
    if (!context.CancelRequested()) {
        if (const int rc = MendGptBackup(context); rc != 0) {
            m_drive.UpdateProperties();
            return rc;
        }
    }
    if (FinishDriveWriting(m_drive) != 0) {
        return ReportFailure(context, m_drive.Error(), -5);
    }
    if (m_image.CloseFile() != 0) {
        return ReportFailure(context, m_image.Error(), -6);
    }
    if (m_drive.Close() != 0) {
        return ReportFailure(context, m_drive.Error(), -7);
    }
    return ReportCorruptData(context, source, -8);
}

int WriteDiskOperation::MendGptBackup(OperationContext& context) {
    const std::uint32_t sectorSize = m_drive.Info().BYTESPERSEC == 0 ? 512 : m_drive.Info().BYTESPERSEC;
    DiskReader read = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::uint32_t done = 0;
        if (m_drive.SetPosition(offset) != 0 ||
            m_drive.ReadSectors(out.data(), static_cast<std::uint32_t>(out.size()), done, false, 1,
                                offset / sectorSize,
                                static_cast<std::uint32_t>(out.size() / sectorSize)) != 0) {
            return EIO;
        }
        return done == out.size() ? 0 : EIO;
    };
    DiskWriter write = [&](std::uint64_t offset, std::span<const std::uint8_t> data) {
        std::uint32_t done = 0;
        if (m_drive.SetPosition(offset) != 0 ||
            m_drive.WriteSectors(data.data(), static_cast<std::uint32_t>(data.size()), done,
                                 offset / sectorSize,
                                 static_cast<std::uint32_t>(data.size() / sectorSize)) != 0) {
            return EIO;
        }
        return 0;
    };
    int error = 0;
    switch (::MendGptBackup(read, write, sectorSize, m_drive.Info().SECTORSTOTAL, error)) {
    case GptBackupResult::NoTable:
    case GptBackupResult::AlreadyRight:
        return 0;
    case GptBackupResult::Rebuilt:
        context.Ui().ShowMessage(UiText(Msg::GptBackupWritten, m_drive.Name()), MessageIcon::Information);
        return 0;
    case GptBackupResult::NoRoom:
        context.Ui().ShowMessage(UiText(Msg::GptBackupNoRoom, m_drive.Name()), MessageIcon::Warning);
        return 0;
    case GptBackupResult::Failed:
        break;
    }
    CErrorInfo failure;
    failure.SetError(static_cast<std::uint32_t>(error), Msg::GptBackupFailed, m_drive.Name());
    return ReportFailure(context, failure, -9);
}

int WriteDiskOperation::ReportCorruptData(OperationContext& context, const ImageBlockSource& source,
                                          int result) {
    if (context.CancelRequested() || !source.DataCorrupt()) {
        return 0;
    }
    CErrorInfo corrupt;
    corrupt.SetError(0, Msg::WrittenCorrupt, m_drive.Name());
    return ReportFailure(context, corrupt, result);
}

bool WriteDiskOperation::SkipsMarkedSectors(const OperationContext& context) const {
    return context.Options().FloppyFormatDisk && context.Options().FloppyRecreateBad;
}

int WriteDiskOperation::RunFloppy(OperationContext& context) {
    const OperationOptions& options = context.Options();
    m_skipMarked = SkipsMarkedSectors(context);
    if (options.FloppyFormatDisk) {
        if (int rc = RunFloppyPass(context, Pass::Format); rc != 0) {
            return rc;
        }
    }
    if (!context.CancelRequested()) {
        if (int rc = RunFloppyPass(context, Pass::Write); rc != 0) {
            return rc;
        }
    }
    if (options.FloppyVerifyWrite && !context.CancelRequested()) {
        if (int rc = RunFloppyPass(context, Pass::Verify); rc != 0) {
            return rc;
        }
    }
    context.PostFinalUpdate();
    return 0;
}

int WriteDiskOperation::RunFloppyPass(OperationContext& context, Pass pass) {
    if (m_image.OpenFile(platform::File::ReadAccess) != 0) {
        return ReportFailure(context, m_image.Error(), -11);
    }
    if (OpenDriveForWriting(m_drive) != 0) {
        return ReportFailure(context, m_drive.Error(), -12);
    }
    if (m_image.BeginRead(nullptr) != 0) {
        return ReportFailure(context, m_image.Error(), -13);
    }
    const DriveInfo& info = m_image.Info();
    const std::uint64_t bytes = RangeToProcess(info).ByteLength();
    m_progress.Start(bytes, info.Formatter.FloppyFlag);
    m_drive.BeginTransfer(false);

    ImageBlockSource source(m_image, bytes, m_blockSize, [&context] { return context.CancelRequested(); });
    BlockPipeline::Stages stages;
    std::uint32_t phase = kPhaseWriting;
    switch (pass) {
    case Pass::Format:
        phase = kPhaseFormatting;
        stages.target = [&](TransferChunk& chunk) { return FormatTrack(context, chunk); };
        break;
    case Pass::Write:
        stages.target = [&](TransferChunk& chunk) { return WriteTrack(chunk); };
        break;
    case Pass::Verify:
        phase = kPhaseVerifying;
        stages.target = [&](TransferChunk& chunk) { return VerifyTrack(chunk); };
        break;
    }
    source.Install(stages);
    const BlockPipeline::Outcome outcome = RunTransfer(context, m_blockSize, stages, phase, &m_progress);
    if (!outcome.Ok()) {
        return ReportFailure(
            context, outcome,
            outcome.failed == BlockPipeline::Stage::Source ? m_image.Error() : m_drive.Error(), -14);
    }
    if (m_image.CloseFile() != 0) {
        return ReportFailure(context, m_image.Error(), -15);
    }
    if (m_drive.Close() != 0) {
        return ReportFailure(context, m_drive.Error(), -16);
    }
    return pass == Pass::Write ? ReportCorruptData(context, source, -17) : 0;
}

int WriteDiskOperation::FormatTrack(OperationContext& context, const TransferChunk& chunk) {
    const std::uint32_t sectorsPerTrack = m_blockSize / kFloppySectorSize;
    const std::uint64_t sectors = SectorsToProcess(m_image.Info());
    const auto cylinders = static_cast<std::uint32_t>(sectors / (2 * std::uint64_t{sectorsPerTrack}));
    const auto track = static_cast<std::uint32_t>(chunk.offset / m_blockSize);
    std::vector<std::uint32_t> marked;
    if (context.Options().FloppyRecreateBad) {
        marked = MarkedUnits(chunk);
    }
    if (m_drive.FormatTrack(track / 2, track % 2, cylinders, sectorsPerTrack, marked) != 0) {
        return -1;
    }
    if (AnyMarked(marked) && m_drive.FormatsThroughDriver() && !m_notRecreatedShown) {
        m_notRecreatedShown = true;
        context.Ui().ShowMessage(UiText(Msg::BadSectorsNotRecreated, m_drive.Name()), MessageIcon::Warning);
    }
    return 0;
}

int WriteDiskOperation::WriteTrack(const TransferChunk& chunk) {
    if (m_drive.SetPosition(chunk.offset) != 0) {
        return -1;
    }
    const std::vector<std::uint32_t> marked = MarkedUnits(chunk);
    if (!m_skipMarked || !AnyMarked(marked)) {
        return WriteBlockToDrive(m_drive, chunk);
    }
    const SectorRange track = SectorRange::FromBytes(chunk.offset, chunk.length, kFloppySectorSize);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != 0) {
            continue; // left as the format pass made it: unreadable
        }
        const SectorRange sector = track.Sector(i);
        std::uint32_t written = 0;
        if (m_drive.SetPosition(sector.ByteOffset()) != 0 ||
            m_drive.WriteSectors(chunk.data + i * kFloppySectorSize, kFloppySectorSize, written,
                                 sector.Start(), 1) != 0) {
            return -1;
        }
    }
    return 0;
}

int WriteDiskOperation::VerifyTrack(const TransferChunk& chunk) {
    const auto track = static_cast<std::uint32_t>(chunk.offset / m_blockSize);
    const SectorRange sectors = SectorRange::FromBytes(chunk.offset, chunk.length, kFloppySectorSize);
    const std::vector<std::uint32_t> marked = MarkedUnits(chunk);
    if (!m_skipMarked || !AnyMarked(marked)) {
        if (m_drive.SetPosition(chunk.offset) != 0) {
            return -1;
        }
        return m_drive.VerifyTrack(static_cast<std::uint32_t>(chunk.length), track / 2, track % 2, 1,
                                   static_cast<std::uint32_t>(sectors.Count()));
    }
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != 0) {
            continue;
        }
        if (m_drive.SetPosition(sectors.Sector(i).ByteOffset()) != 0 ||
            m_drive.VerifyTrack(kFloppySectorSize, track / 2, track % 2, static_cast<std::uint32_t>(i + 1),
                                1) != 0) {
            return -1;
        }
    }
    return 0;
}
