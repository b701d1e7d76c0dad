// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A disk drive as the command line names it: the N-th physical drive of the
// enumeration ("PhysicalDriveN", any case), or a device path ("/dev/sdb",
// "/dev/sdb1") that is looked up among the physical and logical drives.
struct DriveArgument {
    enum class Kind { PhysicalNumber, DevicePath };

    Kind kind = Kind::DevicePath;
    std::uint32_t number = 0; // PhysicalNumber: N
    std::string path;         // DevicePath: the path as given
    std::string text;         // the argument as given, for messages

    bool operator==(const DriveArgument&) const = default;
};

// Reads a drive argument. Nothing when it names no drive: "PhysicalDrive"
// must be followed by decimal digits only (so that a typing error cannot fall
// back to drive 0), and anything else must be an absolute path.
std::optional<DriveArgument> ParseDriveArgument(std::string_view text);
