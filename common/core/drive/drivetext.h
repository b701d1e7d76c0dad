// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/tagtext.h"
#include "core/records/driveinfo.h"
#include "core/records/partitioninfo.h"

#include <string>
#include <string_view>

class CDiskDrive;

// The templates drives are shown with when the settings hold none.
inline constexpr std::string_view kDefaultLogicalDrivesTags = "#DRIVETYPE# [#DRIVELETTER#]";
inline constexpr std::string_view kDefaultPhysicalDrivesTags = "#DRIVETYPE# [#DRIVELETTERS#] [#DRIVESIZE#]";

// The text a drive is shown with: the physical template for physical drives, the
// logical one for every other drive, with its #TAGS# replaced by the drive's values.
std::string DriveDisplayText(const CDiskDrive& drive,
                             std::string_view logicalTemplate = kDefaultLogicalDrivesTags,
                             std::string_view physicalTemplate = kDefaultPhysicalDrivesTags);
