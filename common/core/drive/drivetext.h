// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/infosections.h"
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

// A text of the stub's wizard with its #TAGS# replaced by the facts of the image
// it carries. Without an image (uncompressed size 0) the text stays as it is.
std::string ExpandImageTags(std::string_view text, const ImageFileInfo& file, const DriveInfo& drive,
                            const PartitionList& partitions);

// Replaces every occurrence of `tag` in `text`, left to right, without
// rescanning what was put in.
void ReplaceTag(std::string& text, std::string_view tag, std::string_view value);
