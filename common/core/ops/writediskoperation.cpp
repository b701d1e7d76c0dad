// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/writediskoperation.h"

#include "core/download/decodedblocksource.h"
#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imageblocksource.h"
#include "core/image/imagefile.h"
#include "core/ops/drivewriting.h"
#include "core/ops/operationfailure.h"
#include "core/ops/transferends.h"
#include "core/ops/verifypass.h"
#include "core/partition/gptbackup.h"
#include "core/records/badsectormarker.h"
#include "core/util/sectorrange.h"
#include "core/verify/writtenchecksums.h"

#include <cerrno>
#include <span>
#include <vector>

namespace {

// Floppy tracks are handled in 512-byte units for markers, formatting and single-sector writes,
// whatever size the drive reports.
constexpr std::uint32_t kFloppySectorSize = 512;

// One entry per 512-byte unit of a track: 1 where the image holds a marker.
std::vector<std::uint32_t> MarkedUnits(const TransferChunk& chunk) {
    std::vector<std::uint32_t> marked;
    // A tail shorter than 512 bytes gets no entry; for example, a 9216-byte track gives 18
    // entries.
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

// `bytes` stays 0 until the writing flag is set, which happens once the image and the drive are
// open. The flag is read with load(), so this can be asked while the worker runs. `total` is the
// range of the image to process, not the drive's size.
std::optional<OverwrittenPart> WriteDiskOperation::Overwritten() const {
    OverwrittenPart part;
    part.drive = m_drive.Name();
    part.bytes = m_writing.load() ? m_drive.Progress().BytesDone() : 0;
    part.total = RangeToProcess(m_image.Info()).ByteLength();
    part.bytesPerSector = m_drive.Info().BYTESPERSEC;
    return part;
}

void WriteDiskOperation::CloseAfterFailure() {
    m_image.CloseFile();
    m_drive.Close();
}

void WriteDiskOperation::CancelWaits() {
    m_drive.System().CancelAuthorisation();
}

// The block size comes from the image's info, not from the drive's. The floppy path treats each
// block as one track.
int WriteDiskOperation::Run(OperationContext& context) {
    context.PostStarting();
    m_blockSize = TransferBlockSize(m_image.Info());
    return m_drive.Info().IsFloppy() ? RunFloppy(context) : RunDisk(context);
}

WriteDiskOperation::Source::Source() = default;
WriteDiskOperation::Source::~Source() = default;

// When the size is known, 1000 sectors of 512 bytes give 512000 bytes, and toTheEnd is true only
// if that equals the uncompressed size.
std::uint64_t WriteDiskOperation::BytesToWrite(bool& toTheEnd) const {
    const DriveInfo& info = m_image.Info();
    const std::uint64_t part = SectorsToProcess(info) * info.BYTESPERSEC;
    if (m_image.SizeKnown()) {
        toTheEnd = part == m_image.FileInfo().UncompressedSize;
        return part;
    }
    // How much there is shows on the way: as far as the disk reaches, or the
    // used sectors of the partition table where only those are written.
    const std::uint64_t capacity = m_drive.Info().SECTORSTOTAL * m_drive.Info().BYTESPERSEC;
    // With an unknown size, 2000 used sectors of 512 bytes (1024000 bytes) on an 8 GB drive with
    // IgnoreUnusedSpace set give 1024000 bytes and toTheEnd false. Otherwise the whole drive's
    // capacity is used.
    const bool usedOnly = info.IgnoreUnusedSpace != 0 && info.SECTORSUSED > 0 && part < capacity;
    toTheEnd = !usedOnly;
    return usedOnly ? part : capacity;
}

// An uncompressed image is read by ImageBlockSource. A compressed one is read by
// DecodedBlockSource, which opens the file by name and gets m_progress only when the size is
// unknown. The only failure is the decoder's Open, and its error then stays in source.decoded.
int WriteDiskOperation::InstallSource(OperationContext& context, std::uint64_t bytes, bool toTheEnd,
                                      Source& source, BlockPipeline::Stages& stages) {
    if (!IsCompressedSource(m_image.Source())) {
        source.image = std::make_unique<ImageBlockSource>(m_image, bytes, m_blockSize,
                                                          [&context] { return context.CancelRequested(); });
        source.image->Install(stages);
        return 0;
    }
    source.decoded = std::make_unique<DecodedBlockSource>(
        m_image.FileName(), m_image.Source(), bytes, toTheEnd, m_image.Info().BYTESPERSEC,
        [&context] { return context.CancelRequested(); }, m_image.SizeKnown() ? nullptr : &m_progress);
    if (source.decoded->Open() != 0) {
        return -1;
    }
    source.decoded->Install(stages);
    return 0;
}

// For an image source this is the image's error. For a decoder it is either an overflow, reported
// as an image larger than the disk with the disk's capacity, or the decoder's text followed by how
// much was written so far.
CErrorInfo WriteDiskOperation::SourceFailure(const Source& source) const {
    if (!source.decoded) {
        return m_image.Error();
    }
    CErrorInfo failure;
    const CValueFormatter plain;
    const std::uint64_t written = m_progress.BytesDone();
    if (source.decoded->Overflowed()) {
        const std::uint64_t capacity = m_drive.Info().SECTORSTOTAL * m_drive.Info().BYTESPERSEC;
        failure.SetError(0, Msg::ImageLargerThanDisk, m_image.FileName(), m_drive.Name(),
                         plain.Size(capacity));
        return failure;
    }
    // The "so far" line names the total only when the image's uncompressed size is known.
    const std::string sofar = m_image.SizeKnown()
                                  ? UiText(Msg::WrittenSoFar, plain.Size(written),
                                           plain.Size(m_image.FileInfo().UncompressedSize), m_drive.Name())
                                  : UiText(Msg::WrittenSoFarOfUnknown, plain.Size(written), m_drive.Name());
    failure.Code = source.decoded->Error().Code;
    failure.Text = source.decoded->Error().Text + "\n\n" + sofar;
    return failure;
}

// Steps in order: open the image, open the drive for writing, begin reading, start the progress,
// write, verify, mend the GPT backup, finish the drive, then close the image and the drive. Each
// failure returns its own negative code.
int WriteDiskOperation::RunDisk(OperationContext& context) {
    if (m_image.OpenFile(platform::File::ReadAccess) != 0) {
        return ReportFailure(context, m_image.Error(), -1);
    }
    if (OpenDriveForWriting(m_drive, context.Ui()) != 0) {
        return ReportFailure(context, m_drive.Error(), -2);
    }
    // A compressed raw image is read by its decoder, not by the image file.
    if (!IsCompressedSource(m_image.Source()) && m_image.BeginRead(nullptr) != 0) {
        return ReportFailure(context, m_image.Error(), -3);
    }
    bool toTheEnd = false;
    const std::uint64_t bytes = BytesToWrite(toTheEnd);
    // The progress is started with the byte count chosen above before any block is written, so its
    // percentage runs against that amount.
    m_progress.Start(bytes, m_image.Info().Formatter.FloppyFlag);
    m_drive.BeginTransfer(false);
    // From here on, Overwritten reports the bytes the drive has taken.
    m_writing.store(true);

    // The checksums are made only when VerifyWrite is set, and each block is recorded only after
    // the drive accepted it, so the record follows the disk exactly.
    std::unique_ptr<WrittenChecksums> written;
    if (context.Options().VerifyWrite) {
        written = std::make_unique<WrittenChecksums>(bytes, m_drive.Info().BYTESPERSEC);
    }
    Source source;
    BlockPipeline::Stages stages;
    stages.target = [&](TransferChunk& chunk) {
        const int rc = WriteBlockToDrive(m_drive, chunk);
        if (rc == 0 && written) {
            written->Record(chunk.data, chunk.length);
        }
        return rc;
    };
    if (InstallSource(context, bytes, toTheEnd, source, stages) != 0) {
        // InstallSource only fails in the decoder's Open, so source.decoded is set whenever this
        // line is reached.
        return ReportFailure(context, source.decoded->Error(), -8);
    }
    const BlockPipeline::Outcome outcome =
        RunTransfer(context, m_blockSize, stages, kPhaseWriting, &m_progress);
    // On a failure the source stage reports the image or decoder text, and any other stage reports
    // the drive's error.
    if (!outcome.Ok()) {
        context.PostFinalUpdate();
        // The disk has changed all the same: let the system see what it holds
        // now, then tell what went wrong.
        const CErrorInfo failure =
            outcome.failed == BlockPipeline::Stage::Source ? SourceFailure(source) : m_drive.Error();
        m_drive.UpdateProperties();
        return ReportFailure(context, outcome, failure, -4);
    }
    // Before the system re-reads the partition table: nothing the new table
    // makes it mount can write to the disk while it is read back.
    if (written && !context.CancelRequested()) {
        // The verify is skipped after a cancel; its own failures have already been reported when
        // it returns non-zero.
        if (int rc = Verify(context, *written); rc != 0) {
            return rc;
        }
    }
    context.PostFinalUpdate();
    // The GPT backup is only mended after a transfer that was not cancelled. When the mend fails,
    // the drive's properties are still refreshed.
    if (!context.CancelRequested()) {
        if (const int rc = MendGptBackup(context); rc != 0) {
            m_drive.UpdateProperties();
            return rc;
        }
    }
    // A negative result is a failure. A positive one means the new partitions will only show
    // later, which the user is told.
    const int finished = FinishDriveWriting(m_drive);
    if (finished < 0) {
        return ReportFailure(context, m_drive.Error(), -5);
    }
    if (finished > 0) {
        TellPartitionsShowLater(context.Ui(), m_drive);
    }
    if (m_image.CloseFile() != 0) {
        return ReportFailure(context, m_image.Error(), -6);
    }
    if (m_drive.Close() != 0) {
        return ReportFailure(context, m_drive.Error(), -7);
    }
    // Only an image source can flag corrupt data; a decoded source is not checked here.
    return source.image ? ReportCorruptData(context, *source.image, -8) : 0;
}

int WriteDiskOperation::MendGptBackup(OperationContext& context) {
    // Both callbacks turn byte offsets into sector numbers; for example, offset 1048576 with
    // 512-byte sectors is sector 2048.
    const std::uint32_t sectorSize = m_drive.Info().BYTESPERSEC == 0 ? 512 : m_drive.Info().BYTESPERSEC;
    DiskReader read = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::uint32_t done = 0;
        if (m_drive.SetPosition(offset) != 0 ||
            m_drive.ReadSectors(out.data(), static_cast<std::uint32_t>(out.size()), done, false, 1,
                                offset / sectorSize,
                                static_cast<std::uint32_t>(out.size() / sectorSize)) != 0) {
            return EIO;
        }
        // A read that returns fewer bytes than asked counts as EIO, the same as a failed read.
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
    // A missing table or a backup that is already right stays silent. A rebuilt backup is
    // announced, and a backup with no room only warns. All three let the operation succeed; only
    // Failed is reported, with the errno the mend gave.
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
    // A cancelled write is never reported as corrupt.
    if (context.CancelRequested() || !source.DataCorrupt()) {
        return 0;
    }
    CErrorInfo corrupt;
    corrupt.SetError(0, Msg::WrittenCorrupt, m_drive.Name());
    return ReportFailure(context, corrupt, result);
}

int WriteDiskOperation::Verify(OperationContext& context, WrittenChecksums& written) {
    // The drive is flushed first, so the read-back sees the medium rather than data still in
    // buffers.
    if (m_drive.Flush() != 0) {
        context.PostFinalUpdate();
        return ReportFailure(context, m_drive.Error(), -9);
    }
    VerifyPass pass(m_drive, written, m_blockSize);
    // A failed pass reports the read-back outcome with the drive's error, taken before the
    // properties are refreshed.
    if (pass.Run(context, m_progress) != 0) {
        context.PostFinalUpdate();
        const CErrorInfo failure = m_drive.Error();
        m_drive.UpdateProperties();
        return ReportFailure(context, pass.Outcome(), failure, -10);
    }
    // A cancelled pass judges nothing and counts as success.
    if (pass.Cancelled() || pass.Differing().Empty()) {
        return 0;
    }
    context.PostFinalUpdate();
    // The differing sectors are kept in the operation, and their text is added to the mismatch
    // message.
    m_differing = pass.Differing();
    CErrorInfo failure;
    failure.SetError(0, Msg::VerifyMismatch, m_drive.Name());
    failure.Text += "\n\n" + m_differing.Text();
    m_drive.UpdateProperties();
    return ReportFailure(context, failure, -11);
}

// Marked sectors are only skipped when the format pass runs with bad-sector re-creation, since
// only then does the format leave those sectors unreadable.
bool WriteDiskOperation::SkipsMarkedSectors(const OperationContext& context) const {
    return context.Options().FloppyFormatDisk && context.Options().FloppyRecreateBad;
}

// The passes run in order: format, write, verify. Each pass opens and closes the image and the
// drive itself, and a cancel between passes skips the ones that remain.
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
    // The single final update comes after all the passes.
    context.PostFinalUpdate();
    return 0;
}

int WriteDiskOperation::RunFloppyPass(OperationContext& context, Pass pass) {
    if (m_image.OpenFile(platform::File::ReadAccess) != 0) {
        return ReportFailure(context, m_image.Error(), -11);
    }
    if (OpenDriveForWriting(m_drive, context.Ui()) != 0) {
        return ReportFailure(context, m_drive.Error(), -12);
    }
    if (!IsCompressedSource(m_image.Source()) && m_image.BeginRead(nullptr) != 0) {
        return ReportFailure(context, m_image.Error(), -13);
    }
    bool toTheEnd = false;
    const std::uint64_t bytes = BytesToWrite(toTheEnd);
    // The progress restarts at zero for each pass.
    m_progress.Start(bytes, m_image.Info().Formatter.FloppyFlag);
    m_drive.BeginTransfer(false);
    m_writing.store(true);

    Source source;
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
    if (InstallSource(context, bytes, toTheEnd, source, stages) != 0) {
        return ReportFailure(context, source.decoded->Error(), -17);
    }
    const BlockPipeline::Outcome outcome = RunTransfer(context, m_blockSize, stages, phase, &m_progress);
    if (!outcome.Ok()) {
        return ReportFailure(
            context, outcome,
            outcome.failed == BlockPipeline::Stage::Source ? SourceFailure(source) : m_drive.Error(), -14);
    }
    if (m_image.CloseFile() != 0) {
        return ReportFailure(context, m_image.Error(), -15);
    }
    if (m_drive.Close() != 0) {
        return ReportFailure(context, m_drive.Error(), -16);
    }
    // Corrupt data is reported only after the write pass, since the format and verify passes also
    // read the image.
    return pass == Pass::Write && source.image ? ReportCorruptData(context, *source.image, -17) : 0;
}

int WriteDiskOperation::FormatTrack(OperationContext& context, const TransferChunk& chunk) {
    // Each block is one track. For example, a 9216-byte block gives 18 sectors per track, 2880
    // sectors give 80 cylinders, and offset 27648 is track 3, which is cylinder 1, head 1.
    const std::uint32_t sectorsPerTrack = m_blockSize / kFloppySectorSize;
    const std::uint64_t sectors = SectorsToProcess(m_image.Info());
    const auto cylinders = static_cast<std::uint32_t>(sectors / (2 * std::uint64_t{sectorsPerTrack}));
    const auto track = static_cast<std::uint32_t>(chunk.offset / m_blockSize);
    std::vector<std::uint32_t> marked;
    // Without FloppyRecreateBad the list stays empty, so no sector is formatted as bad.
    if (context.Options().FloppyRecreateBad) {
        marked = MarkedUnits(chunk);
    }
    if (m_drive.FormatTrack(track / 2, track % 2, cylinders, sectorsPerTrack, marked) != 0) {
        return -1;
    }
    // The warning is shown at most once per operation, when a track had marked units and the drive
    // formats through its driver.
    if (AnyMarked(marked) && m_drive.FormatsThroughDriver() && !m_notRecreatedShown) {
        m_notRecreatedShown = true;
        context.Ui().ShowMessage(UiText(Msg::BadSectorsNotRecreated, m_drive.Name()), MessageIcon::Warning);
    }
    return 0;
}

// A track with no marked unit, or any track when marked sectors are not skipped, is written whole.
// Otherwise each unmarked unit is written on its own; for example, 18 units with 2 marked give 16
// single-sector writes.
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
        // Each sector is positioned separately, because skipped sectors break the run of
        // sequential writes.
        if (m_drive.SetPosition(sector.ByteOffset()) != 0 ||
            m_drive.WriteSectors(chunk.data + i * kFloppySectorSize, kFloppySectorSize, written,
                                 sector.Start(), 1) != 0) {
            return -1;
        }
    }
    return 0;
}

int WriteDiskOperation::VerifyTrack(const TransferChunk& chunk) {
    // Tracks alternate between heads: even tracks use head 0 and odd tracks use head 1 of cylinder
    // track / 2.
    const auto track = static_cast<std::uint32_t>(chunk.offset / m_blockSize);
    const SectorRange sectors = SectorRange::FromBytes(chunk.offset, chunk.length, kFloppySectorSize);
    const std::vector<std::uint32_t> marked = MarkedUnits(chunk);
    if (!m_skipMarked || !AnyMarked(marked)) {
        if (m_drive.SetPosition(chunk.offset) != 0) {
            return -1;
        }
        // The whole track is verified from sector 1, the first sector number on a floppy track.
        return m_drive.VerifyTrack(static_cast<std::uint32_t>(chunk.length), track / 2, track % 2, 1,
                                   static_cast<std::uint32_t>(sectors.Count()));
    }
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != 0) {
            continue;
        }
        // Single sectors are numbered from 1 within the track, so unit i is sector i + 1; the
        // marked units are skipped.
        if (m_drive.SetPosition(sectors.Sector(i).ByteOffset()) != 0 ||
            m_drive.VerifyTrack(kFloppySectorSize, track / 2, track % 2, static_cast<std::uint32_t>(i + 1),
                                1) != 0) {
            return -1;
        }
    }
    return 0;
}
