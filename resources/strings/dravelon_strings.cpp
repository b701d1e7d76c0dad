// SPDX-License-Identifier: GPL-3.0-or-later
// The string table of the main program. Numbers below 4000 are the program's
// established message numbers; numbers from 4000 on are texts that have no
// established number.
#include "core/errors/stringtable.h"

namespace {

constexpr StringTableEntry kEntries[] = {
    // Disk access and boot disk.
    {104, Msg::DmfUnsupported,
     "Formatting floppy disks in the DMF format (21 sectors/track) is not supported on Windows 9x.\nPlease "
     "use "
     "Windows 2000 or later to format a floppy disk in this format."},
    {106, Msg::LockFailed, "Failed to lock %s."},
    {107, Msg::UnlockFailed, "Failed to unlock %s."},
    {108, Msg::UpdatePropertiesFailed, "Failed to update partition information for %s."},
    {109, Msg::DismountFailed, "Failed to dismount %s."},
    {110, Msg::OpenFailed, "Failed to open %s."},
    {111, Msg::SetupMediaTypeFailed, "Failed to setup media type for %s."},
    {112, Msg::NoMedia, "There is no media in %s."},
    {113, Msg::DriveTypeFailed, "Failed to determine disk drive type for %s."},
    {114, Msg::WriteProtected, "The disk drive %s is write protected."},
    {115, Msg::CommandUnsupported,
     "The disk drive %s does not support the requested command.\nYou might be using a USB floppy drive that "
     "does "
     "not support the requested format."},
    {116, Msg::FormatTrackFailed, "Failed to format track %d, head %d on %s."},
    {117, Msg::VerifyTrackFailed, "Failed to verify track %d, head %d on %s."},
    {119, Msg::ReadSectorFailed, "Failed to read sector %I64u on %s."},
    {120, Msg::WriteSectorFailed, "Failed to write sector %I64u on %s."},
    {121, Msg::CloseFailed, "Failed to close %s."},
    {122, Msg::GetLayoutFailed, "Failed to get drive layout information for %s."},
    {123, Msg::GetVolumeInfoFailed, "Failed to get volume information for %s."},
    {124, Msg::GetFreeSpaceFailed, "Failed to get free disk space information for %s."},
    {125, Msg::SetLayoutFailed, "Failed to set drive layout information for %s."},
    {127, Msg::SetFilePointerFailed, "Failed to set file pointer for %s."},
    {128, Msg::ReadPartitionTableFailed, "Failed to read partition table from %s."},
    {130, Msg::InvalidMbrSignature, "%s does not contain a valid MBR signature."},
    {143, Msg::ReadFromFailed, "Failed to read from %s."},
    {146, Msg::WriteToFailed, "Failed to write to %s."},
    {151, Msg::ReadPvdFailed, "Failed to read primary volume descriptor from %s."},
    {153, Msg::ProtectedDrive,
     "For security reasons %s is not allowed in any write operations.\nCheck the settings on how to change "
     "this."},
    {156, Msg::EnumerateLogicalFailed, "Failed to enumerate logical drive strings on system."},
    {158, Msg::ReadBytesFailed, "Failed to read %d bytes at sector %I64u on %s."},
    {161, Msg::WriteBytesFailed, "Failed to write %d bytes at sector %I64u on %s."},
    {163, Msg::GetFileSizeFailed, "Failed to get file size for %s."},
    {167, Msg::GetDriveLettersFailed, "Failed to get drive letters for %s."},
    {169, Msg::GetPartitionInfoFailed, "Failed to get partition information for %s."},
    {176, Msg::QueryStorageFailed, "Failed to query storage properties for %s."},
    {187, Msg::FloppyFormatUnsupported,
     "Formatting floppy disks with %d tracks and %d sectors/track is unsupported."},

    // Image file container.
    {4001, Msg::InvalidImageSignature, "%s does not contain a valid image file signature."},
    {4002, Msg::NewerVersion,
     "The file %s was created with a newer version of %s.\nPlease download the new version to open the "
     "file."},
    {4003, Msg::TruncateFailed, "Failed to truncate %s."},
    {4004, Msg::InvalidTrailer, "The image file %s is damaged: its trailer points outside the file."},
    {4005, Msg::InvalidSection, "The image file %s is damaged: its %s section cannot be read."},
    {4006, Msg::InvalidPartitionEntry,
     "The image file %s is damaged: its partition list holds an invalid partition number."},

    // Compression codecs.
    {4010, Msg::OpenBothModes, "Failed to open %s in both read and write mode."},
    {4011, Msg::OpenWriteStreamFailed, "Failed to open write file stream for %s."},
    {4012, Msg::OpenReadStreamFailed, "Failed to open read file stream for %s."},
    {4013, Msg::OpenCompressedWriteFailed, "Failed to open compressed write file stream for %s."},
    {4014, Msg::OpenCompressedReadFailed, "Failed to open compressed read file stream for %s."},
    {4015, Msg::CompressFailed, "Failed to compress data to %s."},
    {4016, Msg::DecompressFailed, "Failed to decompress data from %s."},
    {4017, Msg::CloseCompressedWriteFailed, "Failed to close compressed write file stream for %s."},
    {4018, Msg::CloseCompressedReadFailed, "Failed to close compressed read file stream for %s."},
    {4019, Msg::CloseWriteStreamFailed, "Failed to close write file stream for %s."},
    {4020, Msg::CloseReadStreamFailed, "Failed to close read file stream for %s."},

    // Self-extracting image files.
    {4030, Msg::ExecutablePathFailed, "Failed to get path to executable."},
    {4101, Msg::StubNotFound,
     "%s does not carry a complete self-extracting program, so no self-extracting image file can be made."},

    // Image file access.
    {4100, Msg::DataRegionShort,
     "The image file %s is damaged: its data ends before all of the sectors it describes were read."},

    // Wizard settings and pictures.
    {4200, Msg::NotSettingsFile, "The file %s is not a valid settings file."},
    {4201, Msg::PictureUnsupported, "The file %s has an unsupported format."},
    {4202, Msg::PictureNotJpeg, "The file %s does not appear to be a JPEG file."},
    {4203, Msg::PictureNotPng, "The file %s does not appear to be a PNG file."},
    {4204, Msg::PictureNoMemoryFor, "Failed to allocate memory for %s."},
    {4205, Msg::PictureNoMemory, "Failed to allocate memory."},
    {4206, Msg::PicturePngInit, "Failed to initialize png_ptr."},
    {4207, Msg::PicturePngInfoInit, "Failed to initialize info_ptr."},
    {4208, Msg::PictureGreyAlpha, "Greyscale PNG images with alpha channels are currently unsupported."},
    {4209, Msg::PictureColorPlanes, "Bitmaps with multiple color planes are not supported."},

    // Drive enumeration, partition tables and display texts.
    {4300, Msg::PartitionChainLoops,
     "The partition table of %s is damaged: its chain of logical partitions leads back into itself. "
     "The partitions after that point are not listed, and the whole disk counts as used."},
    {4301, Msg::PartitionChainUnreadable,
     "Failed to read the chain of logical partitions of %s. The partitions after that point are not "
     "listed, and the whole disk counts as used."},
    {4302, Msg::PartitionPastEnd,
     "The partition table of %s is damaged: a partition reaches past the end of the disk. The whole "
     "disk counts as used."},
    {4303, Msg::PartitionsOverlap,
     "The partition table of %s is damaged: its partitions overlap. The whole disk counts as used."},
    {4304, Msg::PartitionTableTooLong,
     "The partition table of %s holds more partitions than can be listed. The partitions after that "
     "point are not listed, and the whole disk counts as used."},
    {4305, Msg::GptDamaged,
     "The GUID partition table of %s and its backup copy are damaged. No partitions are listed, and the "
     "whole disk counts as used."},
    {4306, Msg::LayoutEntryNotWritable,
     "Failed to set drive layout information for %s: only the four entries of the master boot record "
     "can be written."},

    // Sector I/O and floppy tracks.
    {4320, Msg::DriveRemoved,
     "The disk drive %s is no longer there: the drive or its medium has been removed."},
    {4321, Msg::BadSectorsNotRecreated,
     "The floppy disk in %s is formatted by the system's floppy driver, which numbers the sectors "
     "itself: the unreadable sectors of the image cannot be recreated. They are left unwritten on the new "
     "disk."},

    // Imaging operations and the command line.
    {4500, Msg::ProgressCaption, "Progress"},
    {4501, Msg::ProgressCaptionValue, "Progress [%s]"},
    {4502, Msg::Preparing, "Preparing..."},
    {4503, Msg::Finishing, "Finishing..."},
    {4504, Msg::ReadingFrom, "Reading from %s"},
    {4505, Msg::WritingTo, "Writing to %s"},
    {4506, Msg::FormattingDrive, "Formatting %s"},
    {4507, Msg::VerifyingDrive, "Verifying %s"},
    {4508, Msg::CheckingFile, "Checking file %s"},
    {4509, Msg::ErasingContent, "Erasing content of %s"},
    {4510, Msg::ErasingContentPass, "Erasing content of %s (pass %d of 4)"},
    {4511, Msg::ProgressSizes, "%s of %s"},
    {4512, Msg::ProgressTimes, "%s elapsed / %s remaining"},
    {4513, Msg::UnknownOperation, "The operation with code %u is unknown."},
    {4514, Msg::OperationStartFailed, "Failed to start the operation."},
    {4515, Msg::OperationAborted, "The operation stopped unexpectedly: %s"},
    {4516, Msg::QuestionPrompt, "[y/N]"},
    {4517, Msg::QuestionRepeat, "Please answer y (yes) or n (no)."},
    {4518, Msg::QuestionNoTerminal, "There is no terminal to answer on: the answer is No."},
    {4519, Msg::CancelRequested, "Cancelling... Press Ctrl-C again to stop at once."},
    // Preparing and finishing the imaging operations.
    {135, Msg::NotEnoughFreeSpace,
     "The destination drive does not have enough free space to hold an uncompressed image of %s (%s).\nDo "
     "you "
     "want to continue anyway?"},
    {139, Msg::SectorCountDiffers,
     "The number of sectors in the image file and disk drive differs.\n\nImage File: %s sectors\nDisk Drive: "
     "%s "
     "sectors\n\nDo you want to continue?"},
    {145, Msg::DriveTooSmall, "The disk drive (%s) is too small to fit the image file (%s)."},
    {159, Msg::ReadOnlyFile, "%s is read only."},
    {160, Msg::ReplaceFile, "%s already exists.\nDo you want to replace it?"},
    {183, Msg::ConfirmOverwrite, "This will overwrite the content of %s.\nDo you want to continue?"},
    {184, Msg::DriveTypeDiffers,
     "The drive type between the image file and disk drive differs.\n\nImage File: %s\nDisk Drive: %s\n\nDo "
     "you "
     "want to continue?"},
    {186, Msg::NoUsedSectors,
     "%s has no used sectors.\nCheck the settings on how to work with unused partition space."},
    {4540, Msg::SameInOutFile, "The out file name cannot be the same as the in file name."},
    {4541, Msg::FileVerified, "File content has been verified and is OK."},
    {4542, Msg::FileCorrupt, "File content is corrupt."},
    {4543, Msg::NoCdDvdDrives, "No CD/DVD Drives were found on the system."},
    {4544, Msg::BadSectorsTitle, "Bad Sectors"},
    {4545, Msg::BadSectorsSummary, "%s (%s) of %s (%s), %s"},
    {4546, Msg::BadSectorsColumns, "Sector\tOffset"},
    {4547, Msg::BadSectorOffset, "%s (%s)"},
    {4548, Msg::DeleteFailed, "Failed to delete %s."},
    {4549, Msg::DescriptionKept, "%s\n\nThe image file has been left as it was."},
    {4550, Msg::DescriptionNotRestored, "%s\n\nThe image file could not be put back as it was:\n%s"},
    {4555, Msg::NotAFile, "%s is not a file. Image files can only be created as files."},

    // Compressed raw images and verifying writes.
    {4800, Msg::DecoderUnavailable, "%s is compressed with %s, which this program cannot read."},
    {4801, Msg::CompressedTruncated,
     "%s is damaged: the file ends before its %s data are complete. Its download may have been cut short."},
    {4802, Msg::CompressedCorrupt, "%s is damaged: its %s data cannot be decompressed."},
    {4803, Msg::CompressedSizeDiffers, "%s is damaged: its data decompress to %s, but the file records %s."},
    {4804, Msg::NotWholeSectors, "%s decompresses to %s bytes, which is not a whole number of %u-byte sectors."},
    {4805, Msg::ZipNotReadable, "%s is not a zip archive that can be read."},
    {4806, Msg::ZipNoImage, "%s holds no disk image (a file whose name ends in .img or .iso)."},
    {4807, Msg::ZipSeveralImages, "%s holds several disk images: %s.\nExtract the one to write and choose it."},
    {4808, Msg::ZipEncrypted, "%s in %s is encrypted. Encrypted archives are not supported."},
    {4809, Msg::ZipUnsupportedMethod, "%s in %s is compressed with a method this program cannot read."},
    {4810, Msg::ZipBomb,
     "%s in %s claims to decompress to %s from %s, more than its compression method can produce. The "
     "archive is damaged or was made to exhaust the disk."},
    {4820, Msg::DifferingSectorsTitle, "Differing Sectors"},
    {4821, Msg::DifferingSectorsColumns, "Sectors\tOffset"},
    {4822, Msg::SectorRunText, "%s - %s"},

    // Command line (main program only).
    {4530, Msg::OnlyContainerFiles, "Only files of type .IFU, .IFC and .EXE are supported."},
    {4531, Msg::None,
     "%s does not name a disk drive.\nGive its device path (for example /dev/sdb) or its number (for example "
     "PhysicalDrive1)."},
    {4532, Msg::None, "The disk drive %s was not found on the system."},
    {4534, Msg::None, "Unknown option %s."},

    // Boot disk creation.
    {103, Msg::None, "No USB Flash Drives were found on the system."},
    {144, Msg::None, "This feature is not supported on Windows 9x."},
    {166, Msg::None,
     "Failed to automatically detect geometry for disk, using default values of C/255/63.\nThe last %s on "
     "disk will "
     "be inaccessible because of cylinder boundaries.\nIf you know the correct geometry for this disk please "
     "report "
     "it."},
    {190, Msg::NoSectors, "%s does not contain any sectors."},
    {200, Msg::None,
     "You need to activate the display of physical disk drives in the settings to run the Boot Disk Wizard."},
    {204, Msg::None,
     "IBM PC-DOS does not support the FAT32 file system.\nIf you need FAT32 support you should use MS-DOS."},
    {206, Msg::None, "Boot disk was successfully created using %s boot files!"},
    {208, Msg::None,
     "The partition size will become %s due to cylinder boundaries.\nDo you want to continue?"},
    {210, Msg::None, "Partition sizes larger than 32GB are currently not supported."},
    {212, Msg::None, "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT16 instead?"},
    {214, Msg::None, "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT32 instead?"},
    {216, Msg::None, "Minimum partition size for FAT16 is 16MB.\nDo you want to use FAT12 instead?"},
    {218, Msg::None, "Maximum partition size for FAT16 is 2GB.\nDo you want to use FAT32 instead?"},
    {220, Msg::None, "Minimum partition size for FAT32 is 32MB.\nDo you want to use FAT12 instead?"},
    {222, Msg::None, "Minimum partition size for FAT32 is 32MB.\nDo you want to use FAT16 instead?"},
    {223, Msg::None,
     "NT does not support the FAT32 file system.\nIf you need FAT32 support you should use MS-DOS."},
    {4690, Msg::None, "Failed to locate any boot files under %s."},
    {4691, Msg::None, "All data currently on %s will be destroyed.\nDo you want to continue?"},
    {4692, Msg::None, "Minimum partition size is %s."},
    {4693, Msg::None, "Maximum partition size is %s."},
};

} // namespace

const CStringTable& DravelonStringTable() {
    static const CStringTable table("Dravelon", kEntries);
    return table;
}
