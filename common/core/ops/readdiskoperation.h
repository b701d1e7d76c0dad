// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operation.h"

class CDiskDrive;
class CImageFile;

// Operation 1: reads every sector to process of a drive into a new image file
// (also the ISO copy of a CD/DVD). The caller has named the image file, set its
// description and compression method, and refreshed the drive with its
// used-sectors-only flag set. Unreadable sectors end the operation, or with the
// ReadBadSectors option become marker sectors listed in the image's bad-sector
// list. A read that fails or is cancelled leaves no new file behind, and a file
// of the same name as it was (CImageFile::CloseFile).
class ReadDiskOperation final : public Operation {
public:
    ReadDiskOperation(CDiskDrive& drive, CImageFile& image) : m_drive(drive), m_image(image) {}

    OperationCode Code() const override { return OperationCode::ReadDisk; }
    std::string StatusName() const override;
    const ProgressCounter& Counter() const override;
    int Run(OperationContext& context) override;
    void CloseAfterFailure() override;
    void CancelWaits() override;

private:
    CDiskDrive& m_drive;
    CImageFile& m_image;
};
