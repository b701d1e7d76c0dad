// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/cli/driveargument.h"

#include <optional>
#include <string>

// The command line's operations. Each carries out one operation with the
// checks, questions and messages the command line gives it, through the user
// interface it was made with, and returns true when the operation completed
// (the process then ends with exit code 1). Every refusal, No, failure and
// cancellation returns false.
class OperationHandlers {
public:
    virtual ~OperationHandlers() = default;

    // "/ftf": convert `input` into `output` (kind by extension).
    virtual bool ConvertImage(const std::string& input, const std::string& output,
                              const std::optional<std::string>& settingsFile) = 0;
    // "/dtf": read `drive` into `output`.
    virtual bool ReadDisk(const DriveArgument& drive, const std::string& output,
                          const std::string& description, const std::optional<std::string>& settingsFile) = 0;
    // "/ftd": write `input` to `drive`, and read it back to compare when
    // `verify` says so (nothing: as the settings say).
    virtual bool WriteDisk(const std::string& input, const DriveArgument& drive,
                           std::optional<bool> verify) = 0;
    // "/cfi": check `input`; true whenever the check ran to its end, whatever
    // it found.
    virtual bool CheckImage(const std::string& input) = 0;
    // "/cfd": store `description` in `input`.
    virtual bool ChangeDescription(const std::string& input, const std::string& description) = 0;
    // "/eds": erase `drive` in one pass.
    virtual bool EraseDisk(const DriveArgument& drive) = 0;
};
