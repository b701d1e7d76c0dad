// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "dravelon/cli/driveargument.h"
#include "platform/devicesystem.h"

#include <optional>
#include <string>

// The system's drive lists as the command line needs them: finds the drive a
// drive argument names. Implemented over the drive enumeration.
class DriveCatalog {
public:
    virtual ~DriveCatalog() = default;

    // A copy of the named drive; nothing when the lists hold no such drive.
    virtual std::optional<CDiskDrive> FindDrive(const DriveArgument& argument) = 0;
    // Why FindDrive found nothing, when the drive is there but cannot be used
    // (the user may not open it, the desktop's disk service refused it) and
    // what to do; empty when it is simply not there.
    virtual std::string WhyNotFound(const DriveArgument& argument) {
        (void)argument;
        return {};
    }
};
