// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/records/driveinfo.h"
#include "core/records/imagefileinfo.h"
#include "core/records/partitioninfo.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kDriveInfoRoot = "DRIVEINFO";
inline constexpr std::string_view kPartitionInfoRoot = "PARTITIONINFO";
inline constexpr std::string_view kFileInfoRoot = "FILEINFO";
inline constexpr std::uint32_t kDriveInfoVersion = 3;
inline constexpr std::uint32_t kPartitionInfoVersion = 1;
inline constexpr std::uint32_t kFileInfoVersion = 1;

// Largest partition number a PARTITIONINFO section may carry; far above what any
// partition table holds, low enough that a damaged number cannot exhaust memory.
inline constexpr std::uint64_t kMaxPartitionNumber = 1024;
// Largest transfer block a DRIVEINFO section may ask for.
inline constexpr std::uint64_t kMaxBlockSize = 16u << 20;

enum class SectionStatus {
    Ok,
    Invalid,      // not XML, wrong root, or values no drive can have
    NewerVersion, // the version attribute is above what this program reads
    BadPartitionNumber,
};

std::string WriteDriveInfoSection(const DriveInfo& info);
std::string WritePartitionInfoSection(const PartitionList& partitions);
// The compression elements are written for kinds 2 and 3 only.
std::string WriteFileInfoSection(const ImageFileInfo& info, std::uint8_t kind);

// Each reader fills only the fields its section carries and leaves the others.
// A failing reader may have changed some fields.
SectionStatus ReadDriveInfoSection(std::string_view text, DriveInfo& info);
SectionStatus ReadPartitionInfoSection(std::string_view text, PartitionList& partitions);
SectionStatus ReadFileInfoSection(std::string_view text, ImageFileInfo& info);
