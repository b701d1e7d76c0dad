// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The long operations the runner knows. Code 4 has never been used; the ISO
// copy of a CD/DVD is a ReadDisk with a CD/DVD drive as its source.
enum class OperationCode : std::uint32_t {
    ReadDisk = 1,        // drive -> image file
    WriteDisk = 2,       // image file -> drive
    ConvertImage = 3,    // image file -> image file
    CheckImage = 5,      // image file against its CRC-32
    EraseDisk = 6,       // one pass of zeros
    SecureEraseDisk = 7, // four passes
};

bool IsKnownOperation(OperationCode code);

// How an operation ended. Callers treat everything but Completed as not done
// (a half-written image file is deleted then).
enum class OperationResult : int {
    Completed = 1,
    Cancelled = 2,
    Failed = -1, // the worker has already shown its message
};

// What a worker reports while it runs.
enum class ProgressEvent : std::uint32_t {
    Starting = 0,    // first thing the worker does
    BlockDone = 1,   // after every block; carries the phase below
    FinalUpdate = 2, // after the block loop (also sent by the runner itself on Cancel)
    Succeeded = 3,   // sent by the runner when the worker returned 0
    Failed = 4,      // sent by the runner when the worker returned a failure
};

// Phases of BlockDone: writing a disk tells which pass it is in; the secure
// erase gives its pass index 0-3; every other operation gives 0.
inline constexpr std::uint32_t kPhaseWriting = 0;
inline constexpr std::uint32_t kPhaseFormatting = 1;
inline constexpr std::uint32_t kPhaseVerifying = 2;
