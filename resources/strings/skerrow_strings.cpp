// SPDX-License-Identifier: GPL-3.0-or-later
// The string table of the stub Skerrow. It numbers the shared messages its own
// way and words a few of them differently from the main program. Numbers from
// 4000 on are texts that have no established number.
#include "core/errors/stringtable.h"

namespace {

constexpr StringTableEntry kEntries[] = {
    // Disk access.
    {104, Msg::DmfUnsupported,
     "Formatting floppy disks in the DMF format (21 sectors/track) is unsupported on Windows 9x.\nPlease use "
     "Windows 2000 or later to format a floppy disk in the DMF format."},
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
    {127, Msg::SetFilePointerFailed, "Failed to set file pointer for %s."},
    {128, Msg::ReadPvdFailed, "Failed to read primary volume descriptor from %s."},
    {129, Msg::ReadPartitionTableFailed, "Failed to read partition table from %s."},
    {133, Msg::WriteBytesFailed, "Failed to write %d bytes at sector %I64u on %s."},
    {135, Msg::ReadBytesFailed, "Failed to read %d bytes at sector %I64u on %s."},
    {142, Msg::GetDriveLettersFailed, "Failed to get drive letters for %s."},
    {144, Msg::QueryStorageFailed, "Failed to query storage properties for %s."},
    {151, Msg::ReadFromFailed, "Failed to read from file %s."},
    {154, Msg::WriteToFailed, "Failed to write to file %s."},
    {162, Msg::ProtectedDrive, "For security reasons %s is not allowed in any write operations."},
    {166, Msg::EnumerateLogicalFailed, "Failed to enumerate logical drive strings on system."},
    {176, Msg::GetFileSizeFailed, "Failed to get file size for %s."},
    {180, Msg::GetPartitionInfoFailed, "Failed to get partition information for %s."},
    {197, Msg::FloppyFormatUnsupported,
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

    // Compression codecs (the stub reads compressed data regions).
    {4010, Msg::OpenBothModes, "Failed to open %s in both read and write mode."},
    {4012, Msg::OpenReadStreamFailed, "Failed to open read file stream for %s."},
    {4014, Msg::OpenCompressedReadFailed, "Failed to open compressed read file stream for %s."},
    {4016, Msg::DecompressFailed, "Failed to decompress data from %s."},
    {4018, Msg::CloseCompressedReadFailed, "Failed to close compressed read file stream for %s."},
    {4020, Msg::CloseReadStreamFailed, "Failed to close read file stream for %s."},

    // Start-up.
    {4030, Msg::ExecutablePathFailed, "Failed to get path to executable."},

    // Image file access.
    {4100, Msg::DataRegionShort,
     "The image file %s is damaged: its data ends before all of the sectors it describes were read."},

    // Wizard settings and pictures.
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

    // Preparing the write operation (the stub's wizard asks these too).
    {4551, Msg::DriveTooSmall, "The disk drive (%s) is too small to fit the image file (%s)."},
    {4552, Msg::DriveTypeDiffers,
     "The drive type between the image file and disk drive differs.\n\nImage File: %s\nDisk Drive: %s\n\nDo "
     "you "
     "want to continue?"},
    {4553, Msg::SectorCountDiffers,
     "The number of sectors in the image file and disk drive differs.\n\nImage File: %s sectors\nDisk Drive: "
     "%s "
     "sectors\n\nDo you want to continue?"},
    {4554, Msg::ConfirmOverwrite, "This will overwrite the content of %s.\nDo you want to continue?"},

    // Boot disk creation.

    // Post actions.
    {207, Msg::None,
     "The system needs to be restarted for the changes to take effect.\nDo you want to restart?"},
    {208, Msg::None, "The system needs to be restarted for the changes to take effect."},
    {209, Msg::None, "You need to log off for the changes to take effect.\nDo you want to log off?"},
    {210, Msg::None, "You need to log off for the changes to take effect."},
    {211, Msg::None,
     "The system needs to power off for the changes to take effect.\nDo you want to power off?"},
    {212, Msg::None, "The system needs to power off for the changes to take effect."},

    // The stub's start-up and wizard.
    {4600, Msg::None,
     "%s is the Skerrow wizard alone. It runs only as the front of a self-extracting image file, which "
     "Dravelon makes from a disk or an image file."},
    {4601, Msg::None, "%s is not a self-extracting image file: it carries no wizard settings."},
    {4602, Msg::None, "The application is not designed to run on this operating system."},
    {4603, Msg::None, "%s holds an image of %s. The wizard has no window yet."},
    {4604, Msg::None, "This will exit the Skerrow. Do you want to continue?"},
    {4605, Msg::None, "%s was successfully created."},
    {4606, Msg::None, "There is no disk drive to write the image file to."},
    {4607, Msg::None,
     "Checking for updates is not available in this version of the Skerrow wizard. It goes on without "
     "checking."},
    {4608, Msg::None, "The system could not be restarted: %s"},
    {4609, Msg::None, "The session could not be ended: %s"},
    {4610, Msg::None, "The system could not be powered off: %s"},
    {4611, Msg::None, "Disk drives:"},
    {4612, Msg::None, "Your choice (1-%d):"},
    {4613, Msg::None, "Please enter a number from 1 to %d."},
    {4614, Msg::None,
     "Writing to disks needs administrator rights, and the wizard could not ask for them: %s\n\nIt goes on "
     "without them and lists only the disks you may write to."},
    {4615, Msg::None, "pkexec is not installed."},
    {4616, Msg::None, "the session has no X display on which the administrator's window could be shown."},
    {4617, Msg::None,
     "The wizard did not get administrator rights: they were refused, or pkexec could not ask for them. It "
     "cannot write this image without them."},
    {4618, Msg::None, "%s could not be started: %s"},

    // Labels of the wizard's controls.
    {4700, Msg::None, "< &Back"},
    {4701, Msg::None, "&Next >"},
    {4702, Msg::None, "&Cancel"},
    {4703, Msg::None, "C&reate"},
    {4704, Msg::None, "&Preview"},
    {4705, Msg::None, "I &accept the terms in the license agreement"},
    {4706, Msg::None, "I &do not accept the terms in the license agreement"},
    {4707, Msg::None, "Connect to server and check for updates"},
    {4708, Msg::None, "&%s..."},
    {4709, Msg::None, "OK"},
    {4710, Msg::None, "&Yes"},
    {4711, Msg::None, "&No"},
    {4712, Msg::None, "&Refresh the drive list"},
    {4713, Msg::None, "Status"},
    {4714, Msg::None, "Action:"},
    {4715, Msg::None, "Completed:"},
    {4716, Msg::None, "Speed:"},
    {4717, Msg::None, "Time:"},
    {4718, Msg::None, "Menu"},
};

} // namespace

const CStringTable& SkerrowStringTable() {
    static const CStringTable table("Skerrow Wizard", kEntries);
    return table;
}
