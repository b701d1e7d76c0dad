// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/records/driveinfo.h"
#include "core/records/imagefileinfo.h"
#include "core/records/partitioninfo.h"

#include <string>
#include <string_view>

// A text of the stub's wizard with its #TAGS# replaced by the facts of the image
// it carries. Without an image (uncompressed size 0) the text stays as it is.
std::string ExpandImageTags(std::string_view text, const ImageFileInfo& file, const DriveInfo& drive,
                            const PartitionList& partitions);
