// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operationcode.h"

#include <cstdint>
#include <optional>
#include <string>

class ProgressCounter;

// How much of a drive an operation that writes to it has overwritten so far:
// whole sectors from sector 0 on.
struct OverwrittenPart {
    std::string drive;       // the drive's name
    std::uint64_t bytes = 0; // written from the start of the drive
    std::uint64_t total = 0; // what the operation was to write
    std::uint32_t bytesPerSector = 512;
};

// The last line of an operation: how it ended, with its figures (the amount
// processed, the time it took and the speed when it completed; how far it got
// otherwise), and for a drive that was written to and did not complete, what
// it holds now. `overwritten` is given by the operations that write to a drive.
std::string OutcomeText(OperationResult result, const ProgressCounter& counter, std::uint32_t now,
                        const std::optional<OverwrittenPart>& overwritten);
