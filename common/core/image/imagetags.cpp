// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagetags.h"

#include "core/format/tagtext.h"
#include "core/format/valueformatter.h"

#include <ctime>

namespace {

// The creation time in the user's local time, formatted by `pattern`; empty
// when the time cannot be converted.
std::string LocalTime(std::int64_t seconds, const char* pattern) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local)) {
        return {};
    }
    char buffer[128];
    // The strftime call returns 0 when the formatted text and its terminator do not fit in the 128
    // bytes, so an overlong result comes back as an empty string rather than as partial text.
    std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, length);
}

} // namespace

std::string ExpandImageTags(std::string_view text, const ImageFileInfo& file, const DriveInfo& drive,
                            const PartitionList& partitions) {
    if (file.UncompressedSize == 0) {
        return std::string(text);
    }
    const CValueFormatter& format = drive.Formatter;
    // Sizes go through the drive's own formatter, while the ratio, checksum and sector counts use
    // the static helpers. Date and time both come from the one CreationTime, with %x and %X, so
    // each follows the local date or time layout.
    TagValues replacements = {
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
    // Only one of the two groups is ever in the list. A physical drive adds its identity fields
    // and used-sector count, and any other drive adds its volume name, serial, free space and file
    // system instead.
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
                                {"#FILESYSTEM#", FileSystemText(partitions, drive.FILESYSTEMNAME)},
                            });
    }
    // The whole list, common tags first and then the drive group, goes to ExpandTags in a single
    // call.
    return ExpandTags(text, replacements);
}
