// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/progresscounter.h"
#include "core/ops/operation.h"

class CImageFile;

// Operation 5: computes the CRC-32 of an image file's data region and tells the
// user whether it matches the stored one ("File content has been verified and
// is OK." or "File content is corrupt."). The caller has read the file's facts.
// A completed check returns success whatever it found; a cancelled one tells
// nothing.
class CheckOperation final : public Operation {
public:
    explicit CheckOperation(CImageFile& image) : m_image(image) {}

    OperationCode Code() const override { return OperationCode::CheckImage; }
    std::string StatusName() const override;
    const ProgressCounter& Counter() const override { return m_progress; }
    int Run(OperationContext& context) override;
    void CloseAfterFailure() override;

    // Whether the completed check found the data as stored (after Run).
    bool Intact() const { return m_intact; }

private:
    CImageFile& m_image;
    ProgressCounter m_progress;
    bool m_intact = false;
};
