// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/differingsectors.h"
#include "core/transfer/blockpipeline.h"

#include <cstdint>

class CDiskDrive;
class OperationContext;
class ProgressCounter;
class WrittenChecksums;

// Reads back from an open drive what a write put on it, from its first sector,
// past the system's page cache (direct I/O), and compares it with the record
// of the write: the verify phase of writing a disk.
//
// A block the drive cannot read counts as differing, as do the sectors a drive
// that ends early does not give back; a drive that goes away fails the pass.
class VerifyPass {
public:
    VerifyPass(CDiskDrive& drive, WrittenChecksums& checksums, std::uint32_t blockSize)
        : m_drive(drive), m_checksums(checksums), m_blockSize(blockSize) {}

    // Posts the block events with the verifying phase and advances `counter`.
    // 0 when the pass ran to its end, or stopped because the user asked to
    // cancel (Cancelled() then tells, and nothing is judged); a negative number
    // with the drive's text when it failed.
    int Run(OperationContext& context, ProgressCounter& counter);

    bool Cancelled() const { return m_cancelled; }
    // How the read-back transfer ended, for the failure's report.
    const BlockPipeline::Outcome& Outcome() const { return m_outcome; }
    // Once a pass has run to its end: the sectors that do not hold what was
    // written.
    const DifferingSectors& Differing() const { return m_differing; }

private:
    CDiskDrive& m_drive;
    WrittenChecksums& m_checksums;
    std::uint32_t m_blockSize;
    bool m_cancelled = false;
    BlockPipeline::Outcome m_outcome;
    DifferingSectors m_differing;
};
