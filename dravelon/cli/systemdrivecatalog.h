// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/cli/drivecatalog.h"
#include "platform/devicesystem.h"

class CSettings;

// The drive lists of the system, as the settings show them: the physical drives
// (numbered as the enumeration numbers them) and the logical drives. A device
// path may also be a link to the device (/dev/disk/by-id/...). A CD/DVD drive,
// which the lists leave out, is found by its device path, for copying a disc;
// so is a loop device attached read-only, which the lists leave out as clutter,
// so that a write to it is refused as write protected.
class SystemDriveCatalog final : public DriveCatalog {
public:
    explicit SystemDriveCatalog(const CSettings& settings, platform::DeviceSystem& system);

    std::optional<CDiskDrive> FindDrive(const DriveArgument& argument) override;
    // Why a drive the user names cannot be used: permission denied, with the
    // disk service's refusal and what to do where it refused.
    std::string WhyNotFound(const DriveArgument& argument) override;

private:
    const CSettings& m_settings;
    platform::DeviceSystem& m_system;
};
