// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/image/infosections.h"
#include "core/image/sourceformat.h"
#include "core/records/driveinfo.h"
#include "core/records/partitioninfo.h"

#include <cstdint>
#include <string>

// The facts of a raw image that comes compressed (a downloaded operating
// system): derived as for a plain raw image, from its decoded first sectors and
// its uncompressed size, and the file facts of its compression.
//
// Where the format records no size, the drive's sector counts are those the
// partition table uses (0 without one) and the uncompressed size stays 0: how
// much there is becomes known only by decoding it all, which the write does on
// its way to the disk.
//
// `fileSize` is the compressed file's. 0, or a negative number with the text in
// `error`: no decoder for the format, or the file cannot be decoded.
int ReadCompressedRawInfo(const std::string& path, SourceFormat format, std::uint64_t fileSize,
                          DriveInfo& drive, PartitionList& partitions, ImageFileInfo& file,
                          CErrorInfo& error);
