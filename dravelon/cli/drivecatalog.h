// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/cli/driveargument.h"
#include "platform/devicesystem.h"

class CDiskDrive;

// The system's drive lists as the command line needs them: finds the drive a
// drive argument names. Implemented over the drive enumeration.
class DriveCatalog {
public:
    virtual ~DriveCatalog() = default;

    // Copies the named drive into `drive`; false when the lists hold no such
    // drive.
    virtual bool FindDrive(const DriveArgument& argument, CDiskDrive& drive) = 0;
    // The device system the drives are found on, for drive objects made before
    // one is found.
    virtual platform::DeviceSystem& System() = 0;
};
