// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/records/driveinfo.h"
#include "core/records/partitioninfo.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes an image file at `path` (its kind by its extension) describing
// `drive` and `partitions`, with `data` as its data region and `description`
// stored, through the image file object, for tests of what reads or shows
// image files. Returns 0 or the failing call's result.
int WriteTestImage(const std::string& path, const DriveInfo& drive, const PartitionList& partitions,
                   const std::vector<std::uint8_t>& data, const std::string& description = std::string(),
                   std::int32_t compressionMethod = 1);
