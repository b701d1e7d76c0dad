// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operation.h"

class CImageFile;

// Operation 3: copies the sectors to process of an image file into a new image
// file of the kind its name gives, with the source's drive facts, partitions and
// description. The caller has read the source's facts and prepared the
// destination (name, compression method, wizard settings). A conversion that
// fails or is cancelled leaves no destination file, and a file of that name as
// it was.
class ConvertOperation final : public Operation {
public:
    ConvertOperation(CImageFile& source, CImageFile& destination)
        : m_source(source), m_destination(destination) {}

    OperationCode Code() const override { return OperationCode::ConvertImage; }
    std::string StatusName() const override;
    // The destination's counter: it advances as blocks reach the new file.
    const ProgressCounter& Counter() const override;
    int Run(OperationContext& context) override;
    void CloseAfterFailure() override;

private:
    CImageFile& m_source;
    CImageFile& m_destination;
};
