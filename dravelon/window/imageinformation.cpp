// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/imageinformation.h"

#include "core/download/imagefiletexts.h"
#include "core/format/valueformatter.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "dravelon/window/windowmessages.h"
#include "platform/filesystem.h"

namespace {

// The one text every fallback in this file uses, so each empty or zero fact shows the same "-" in
// the group.
const std::string kNone = "-";

// Turns an empty text into kNone. A text of only blanks is not empty here, so callers that may get
// blanks trim it first.
std::string OrNone(const std::string& text) {
    return text.empty() ? kNone : text;
}

// Removes spaces and tabs at both ends only; inner runs stay. For example, "  A  B \t" gives "A
// B". An empty or all-blank text gives an empty string.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    // Whenever first was found, at least one non-blank character exists, so last is at or after
    // first and the length last - first + 1 is at least 1.
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

// The facts every image shows are filled first. A volume's image then fills its volume fields and
// returns early. A disk's image falls through to the model name and the partition entries.
ImageInformation DescribeImage(const CImageFile& image) {
    const DriveInfo& drive = image.Info();
    const ImageFileInfo& file = image.FileInfo();
    const PartitionList& partitions = image.Partitions();
    ImageInformation info;
    info.description = file.Description;
    info.sectors = CValueFormatter::Grouped(drive.SECTORSTOTAL);
    info.size = ImageSizeText(image.Kind(), file, drive.Formatter);
    // A creation time of zero or less and a CRC-32 of zero both count as not recorded and show
    // "-".
    info.creationTime = file.CreationTime > 0 ? CValueFormatter::DateTime(file.CreationTime) : kNone;
    info.checksum = file.Crc32 != 0 ? CValueFormatter::Hex(file.Crc32) : kNone;
    // The type text only has to contain kDriveTypePhysical somewhere, not equal it.
    info.physical = drive.DRIVETYPE.find(kDriveTypePhysical) != std::string::npos;
    if (!info.physical) {
        // For a volume's image, the first partition entry wins when the image has one. Otherwise
        // the drive's own file system name is used, and the boot flag shows "-".
        if (!partitions.empty()) {
            info.fileSystem = TypeName(partitions.front());
            info.active = CValueFormatter::YesNo(partitions.front().BootIndicator);
        } else {
            info.fileSystem = OrNone(drive.FILESYSTEMNAME);
            info.active = kNone;
        }
        info.volumeName = OrNone(drive.VOLUMENAME);
        info.volumeSerial = drive.VOLUMESERIAL != 0 ? CValueFormatter::Hex(drive.VOLUMESERIAL) : kNone;
        info.freeSpace = drive.FREEDISKSPACE != 0 ? drive.Formatter.Size(drive.FREEDISKSPACE) : kNone;
        info.typeLabel = "Type";
        // The drive type is shown as it stands, without OrNone, so an empty type stays empty
        // rather than "-".
        info.type = drive.DRIVETYPE;
        return info;
    }
    info.typeLabel = "Model Name";
    // The three parts are joined with single spaces before trimming. Missing outer parts leave no
    // stray blanks, a missing middle part leaves a double space ("V  R"), and all three empty
    // gives "-".
    info.type = OrNone(Trimmed(drive.VENDORNAME + " " + drive.PRODUCTNAME + " " + drive.PRODUCTREVISION));
    // Entries are numbered from 1, but entry i of the chooser matches index i of
    // DescribePartition.
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        info.partitions.push_back("Partition " + std::to_string(i + 1));
    }
    // With no partitions, DescribePartition fails and fileSystem and active stay empty, not "-".
    // The volume fields also stay empty for a disk's image.
    PartitionInformation first;
    if (DescribePartition(image, 0, first)) {
        info.fileSystem = first.fileSystem;
        info.active = first.active;
    }
    return info;
}

bool DescribePartition(const CImageFile& image, std::size_t index, PartitionInformation& information) {
    // On a bad index, information is left as the caller passed it.
    if (index >= image.Partitions().size()) {
        return false;
    }
    const CPartitionInfo& partition = image.Partitions()[index];
    information.offset = CValueFormatter::ByteCount(partition.StartingOffset);
    information.length = CValueFormatter::ByteCount(partition.PartitionLength);
    information.fileSystem = TypeName(partition);
    information.active = CValueFormatter::YesNo(partition.BootIndicator);
    return true;
}

bool ReadImageForDisplay(UserInterface& ui, const std::string& path, CImageFile& image) {
    // Only a path that exists but is no regular file is refused here; a folder gets its own
    // message. A missing path goes on to OpenFile, which reports its own error.
    if (platform::PathExists(path) && !platform::IsRegularFile(path)) {
        ui.ShowMessage(UiTextNumber(platform::IsFolder(path) ? kMsgFolderNotImage : kMsgNotAnImageFile, path),
                       MessageIcon::None);
        return false;
    }
    image.SetFileName(path);
    // The short-circuit runs ReadInfo only after a successful open. The error is shown before
    // CloseFile, so the close's result never replaces the shown text.
    if (image.OpenFile(platform::File::ReadAccess) != 0 || image.ReadInfo() != 0) {
        ui.ShowMessage(image.Error().Text, MessageIcon::None);
        image.CloseFile();
        return false;
    }
    // A failed close counts as failure even though the facts were already read.
    if (image.CloseFile() != 0) {
        ui.ShowMessage(image.Error().Text, MessageIcon::None);
        return false;
    }
    return true;
}
