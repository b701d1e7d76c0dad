// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/progresscounter.h"
#include "core/ops/operation.h"
#include "core/transfer/blockpipeline.h"

#include <cstdint>

class ImageBlockSource;

class CDiskDrive;
class CImageFile;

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
// The progress counter counts the bytes that reached the drive in the current
// pass.
class WriteDiskOperation final : public Operation {
public:
    WriteDiskOperation(CImageFile& image, CDiskDrive& drive) : m_image(image), m_drive(drive) {}

    OperationCode Code() const override { return OperationCode::WriteDisk; }
    std::string StatusName() const override;
    const ProgressCounter& Counter() const override { return m_progress; }
    int Run(OperationContext& context) override;
    void CloseAfterFailure() override;

private:
    enum class Pass { Format, Write, Verify };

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
};
