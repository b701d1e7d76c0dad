// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/drivetext.h"

#include "core/drive/diskdrive.h"
#include "core/format/valueformatter.h"

#include <ctime>
#include <utility>
#include <vector>

namespace {

using Replacements = std::vector<std::pair<std::string_view, std::string>>;

std::string Expand(std::string_view text, const Replacements& replacements) {
    std::string result(text);
    for (const auto& [tag, value] : replacements) {
        ReplaceTag(result, tag, value);
    }
    return result;
}

// The file system shown for a volume: the type of its first partition entry, or
// the name the volume gives itself.
std::string FileSystemText(const DriveInfo& info, const PartitionList& partitions) {
    return partitions.empty() ? info.FILESYSTEMNAME : std::string(TypeName(partitions.front()));
}

std::string LocalTime(std::int64_t seconds, const char* pattern) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local)) {
        return {};
    }
    char buffer[128];
    std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, length);
}

} // namespace

void ReplaceTag(std::string& text, std::string_view tag, std::string_view value) {
    if (tag.empty()) {
        return;
    }
    std::size_t position = 0;
    while ((position = text.find(tag, position)) != std::string::npos) {
        text.replace(position, tag.size(), value);
        position += value.size();
    }
}

std::string DriveDisplayText(const CDiskDrive& drive, std::string_view logicalTemplate,
                             std::string_view physicalTemplate) {
    const DriveInfo& info = drive.Info();
    const CValueFormatter& format = info.Formatter;
    const std::string size = format.Size(static_cast<std::uint64_t>(info.BYTESPERSEC) * info.SECTORSTOTAL);
    if (info.IsPhysical()) {
        return Expand(physicalTemplate, {
                                            {"#DRIVETYPE#", drive.Name()},
                                            {"#DRIVELETTERS#", drive.DriveLetters()},
                                            {"#DRIVESIZE#", size},
                                            {"#INTERFACETYPE#", info.INTERFACETYPE},
                                            {"#MEDIATYPE#", info.MEDIATYPE},
                                            {"#VENDORNAME#", info.VENDORNAME},
                                            {"#PRODUCTNAME#", info.PRODUCTNAME},
                                            {"#PRODUCTREVISION#", info.PRODUCTREVISION},
                                            {"#SERIALNUMBER#", info.SERIALNUMBER},
                                            {"#BYTESPERSEC#", CValueFormatter::Grouped(info.BYTESPERSEC)},
                                            {"#TOTALSECTORS#", CValueFormatter::Grouped(info.SECTORSTOTAL)},
                                            {"#USEDSECTORS#", CValueFormatter::Grouped(info.SECTORSUSED)},
                                        });
    }
    return Expand(logicalTemplate, {
                                       {"#DRIVETYPE#", info.DRIVETYPE},
                                       {"#DRIVELETTER#", drive.KernelName()},
                                       {"#DRIVESIZE#", size},
                                       {"#BYTESPERSEC#", CValueFormatter::Grouped(info.BYTESPERSEC)},
                                       {"#TOTALSECTORS#", CValueFormatter::Grouped(info.SECTORSTOTAL)},
                                       {"#VOLUMENAME#", info.VOLUMENAME},
                                       {"#VOLUMESERIAL#", CValueFormatter::Hex(info.VOLUMESERIAL)},
                                       {"#FREEDISKSPACE#", format.Size(info.FREEDISKSPACE)},
                                       {"#FILESYSTEM#", FileSystemText(info, drive.Partitions())},
                                   });
}

std::string ExpandImageTags(std::string_view text, const ImageFileInfo& file, const DriveInfo& drive,
                            const PartitionList& partitions) {
    if (file.UncompressedSize == 0) {
        return std::string(text);
    }
    const CValueFormatter& format = drive.Formatter;
    Replacements replacements = {
        {"#COMPRESSIONALGORITHM#", file.CompressionAlgorithm},
        {"#COMPRESSEDSIZE#", format.Size(file.CompressedSize)},
        {"#COMPRESSIONRATIO#", CValueFormatter::Percent(file.CompressionRatio)},
        {"#DESCRIPTION#", file.Description},
        {"#UNCOMPRESSEDSIZE#", format.Size(file.UncompressedSize)},
        {"#CREATIONDATE#", LocalTime(file.CreationTime, "%x")},
        {"#CREATIONTIME#", LocalTime(file.CreationTime, "%X")},
        {"#CRC32#", CValueFormatter::Hex(file.Crc32)},
        {"#DRIVETYPE#", drive.DRIVETYPE},
        {"#BYTESPERSEC#", CValueFormatter::Grouped(drive.BYTESPERSEC)},
        {"#TOTALSECTORS#", CValueFormatter::Grouped(drive.SECTORSTOTAL)},
    };
    if (drive.IsPhysical()) {
        replacements.insert(replacements.end(),
                            {
                                {"#INTERFACETYPE#", drive.INTERFACETYPE},
                                {"#MEDIATYPE#", drive.MEDIATYPE},
                                {"#VENDORNAME#", drive.VENDORNAME},
                                {"#PRODUCTNAME#", drive.PRODUCTNAME},
                                {"#PRODUCTREVISION#", drive.PRODUCTREVISION},
                                {"#SERIALNUMBER#", drive.SERIALNUMBER},
                                {"#USEDSECTORS#", CValueFormatter::Grouped(drive.SECTORSUSED)},
                            });
    } else {
        replacements.insert(replacements.end(),
                            {
                                {"#VOLUMENAME#", drive.VOLUMENAME},
                                {"#VOLUMESERIAL#", CValueFormatter::Hex(drive.VOLUMESERIAL)},
                                {"#FREEDISKSPACE#", format.Size(drive.FREEDISKSPACE)},
                                {"#FILESYSTEM#", FileSystemText(drive, partitions)},
                            });
    }
    return Expand(text, replacements);
}
