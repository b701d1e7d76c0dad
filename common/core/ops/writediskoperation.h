// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/format/progresscounter.h"
#include "core/frontend/differingsectors.h"
#include "core/ops/operation.h"
#include "core/transfer/blockpipeline.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ImageBlockSource;

class CDiskDrive;
class CImageFile;
class DecodedBlockSource;
class ImageBlockSource;
class WrittenChecksums;

// Operation 2: writes the sectors to process of an image file to a drive from
// its first sector on. The caller has read the image's facts, set its
// used-sectors-only flag, refreshed the drive and asked its questions.
//
// Before the first block every volume of the drive is unmounted (a busy one
// stops the operation with nothing written); afterwards the system re-reads the
// partition table. A floppy disk is written in up to three passes over the
// image: formatting each track (FloppyFormatDisk), writing, and reading back
// (FloppyVerifyWrite); with FloppyRecreateBad the image's marker sectors are
// formatted as unreadable sectors again and skipped when writing and verifying.
//
// A raw image that comes compressed is decoded on the way. Where its size is
// not recorded, the write takes it to its end or to the disk's, whichever comes
// first; data left over then fail the write (the image does not fit).
//
// With VerifyWrite every byte written to a disk other than a floppy is read
// back past the page cache before the partition table is re-read, and compared
// with what was written (a phase of its own); sectors that differ fail the
// operation and are listed. Floppy disks follow FloppyVerifyWrite.
//
// The progress counter counts the bytes that reached the drive in the current
// pass (uncompressed bytes), and in the verify phase the bytes read back.
class WriteDiskOperation final : public Operation {
public:
    WriteDiskOperation(CImageFile& image, CDiskDrive& drive) : m_image(image), m_drive(drive) {}

    OperationCode Code() const override { return OperationCode::WriteDisk; }
    std::string StatusName() const override;
    const ProgressCounter& Counter() const override { return m_progress; }
    int Run(OperationContext& context) override;
    void CloseAfterFailure() override;
    void CancelWaits() override;

    // After a verify pass that found differences: the sectors that differ.
    const DifferingSectors& Differing() const { return m_differing; }
    std::optional<OverwrittenPart> Overwritten() const override;

private:
    enum class Pass { Format, Write, Verify };

    // The source of one pass over the image: the image file, or the decoder of
    // a compressed raw image.
    struct Source {
        std::unique_ptr<ImageBlockSource> image;
        std::unique_ptr<DecodedBlockSource> decoded;
        Source();
        ~Source();
    };

    // The bytes a pass takes from the image, and whether they reach its end.
    std::uint64_t BytesToWrite(bool& toTheEnd) const;
    int InstallSource(OperationContext& context, std::uint64_t bytes, bool toTheEnd, Source& source,
                      BlockPipeline::Stages& stages);
    // The text of a failure of the source, with how far the disk was written
    // where the image is decoded on the way.
    CErrorInfo SourceFailure(const Source& source) const;
    int Verify(OperationContext& context, WrittenChecksums& written);

    int RunDisk(OperationContext& context);
    int RunFloppy(OperationContext& context);
    int RunFloppyPass(OperationContext& context, Pass pass);
    int FormatTrack(OperationContext& context, const TransferChunk& chunk);
    int WriteTrack(const TransferChunk& chunk);
    int VerifyTrack(const TransferChunk& chunk);
    // Whether marked sectors of a track are recreated, and so skipped when
    // writing and verifying.
    bool SkipsMarkedSectors(const OperationContext& context) const;
    // After a write that ran to its end: when the data written were not what
    // the image recorded, tells the user the disk now holds damaged data and
    // returns `result`; 0 otherwise.
    int ReportCorruptData(OperationContext& context, const ImageBlockSource& source, int result);
    // After a disk has been written whole: a GUID partition table gets its
    // backup at the end of this disk, which need not be where the image's disk
    // had it. 0, or the failure reported.
    int MendGptBackup(OperationContext& context);

    CImageFile& m_image;
    CDiskDrive& m_drive;
    ProgressCounter m_progress;
    std::uint32_t m_blockSize = 0;
    bool m_skipMarked = false;
    bool m_notRecreatedShown = false;
    DifferingSectors m_differing;
    std::atomic<bool> m_writing{false}; // the drive has been opened for writing
};
