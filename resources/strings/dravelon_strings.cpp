// SPDX-License-Identifier: GPL-3.0-or-later
// The string table of the main program: its numbers of the shared messages,
// whose texts come from the message list, and the texts only it shows. Numbers
// below 4000 are the program's established message numbers; numbers from 4000
// on are texts that have no established number.
#include "core/errors/stringtablebuilder.h"

namespace {

// The help of the wizard settings editor's heading and text fields: the tags
// an image text may hold, each with an example of its value.
constexpr const char* kTagHelp =
    "Enter plain text accompanied with tags that will be expanded at runtime. The available tags are "
    "displayed below along with an expanded example value.\n"
    "#COMPRESSIONALGORITHM# (bzip2)\n#COMPRESSEDSIZE# (412 MB)\n#COMPRESSIONRATIO# (2.41:1)\n"
    "#DESCRIPTION# (Rescue stick)\n#UNCOMPRESSEDSIZE# (1.91 GB)\n#CREATIONDATE# (05/21/07)\n"
    "#CREATIONTIME# (14:02:11)\n#DRIVETYPE# (Removable Disk)\n#BYTESPERSEC# (512)\n"
    "#TOTALSECTORS# (4 000 000)\n#INTERFACETYPE# (USB)\n#MEDIATYPE# (Removable Media)\n"
    "#VENDORNAME# (Kingston)\n#PRODUCTNAME# (DataTraveler)\n#PRODUCTREVISION# (1.00)\n"
    "#SERIALNUMBER# (0012345)\n#USEDSECTORS# (3 998 208)\n#VOLUMENAME# (BACKUP)\n"
    "#VOLUMESERIAL# (0x6A4F6D3A)\n#FREEDISKSPACE# (1.20 GB)\n#FILESYSTEM# (FAT32)";

// Each entry ties a shared message to the number this program knows it by. Entries are grouped by
// area, not sorted by number. A few entries carry a text as a third value.
constexpr SharedMessageNumber kShared[] = {
    // Disk access and boot disk.
    {Msg::DmfUnsupported, 104,
     "Formatting floppy disks in the DMF format (21 sectors/track) is not supported on Windows 9x.\nPlease "
     "use Windows 2000 or later to format a floppy disk in this format."},
    {Msg::LockFailed, 106},
    {Msg::UnlockFailed, 107},
    {Msg::UpdatePropertiesFailed, 108},
    {Msg::DismountFailed, 109},
    {Msg::OpenFailed, 110},
    {Msg::SetupMediaTypeFailed, 111},
    {Msg::NoMedia, 112},
    {Msg::DriveTypeFailed, 113},
    {Msg::WriteProtected, 114},
    {Msg::PermissionDenied, 4580},
    {Msg::PartitionsShowLater, 4581},
    {Msg::OutcomeCompleted, 4582},
    {Msg::OutcomeCancelled, 4583},
    {Msg::OutcomeFailed, 4584},
    {Msg::OutcomePartlyOverwritten, 4585},
    {Msg::OutcomeWhollyOverwritten, 4586},
    {Msg::OutcomeNothingOverwritten, 4587},
    {Msg::VolumeUnmounted, 4588},
    {Msg::OutcomeCancelledAtStart, 4589},
    {Msg::OutcomeFailedAtStart, 4590},
    {Msg::CommandUnsupported, 115},
    {Msg::FormatTrackFailed, 116},
    {Msg::VerifyTrackFailed, 117},
    {Msg::ReadSectorFailed, 119},
    {Msg::WriteSectorFailed, 120},
    {Msg::CloseFailed, 121},
    {Msg::GetLayoutFailed, 122},
    {Msg::GetVolumeInfoFailed, 123},
    {Msg::GetFreeSpaceFailed, 124},
    {Msg::SetLayoutFailed, 125},
    {Msg::SetFilePointerFailed, 127},
    {Msg::ReadPartitionTableFailed, 128},
    {Msg::InvalidMbrSignature, 130},
    {Msg::ReadFromFailed, 143, "Failed to read from %s."},
    {Msg::WriteToFailed, 146, "Failed to write to %s."},
    {Msg::ReadPvdFailed, 151},
    {Msg::ProtectedDrive, 153,
     "For security reasons %s is not allowed in any write operations.\nCheck the settings on how to change "
     "this."},
    {Msg::EnumerateLogicalFailed, 156},
    {Msg::ReadBytesFailed, 158},
    {Msg::WriteBytesFailed, 161},
    {Msg::GetFileSizeFailed, 163},
    {Msg::GetDriveLettersFailed, 167},
    {Msg::GetPartitionInfoFailed, 169},
    {Msg::QueryStorageFailed, 176},
    {Msg::FloppyFormatUnsupported, 187},

    // Image file container.
    {Msg::InvalidImageSignature, 4001},
    {Msg::NewerVersion, 4002},
    {Msg::TruncateFailed, 4003},
    {Msg::InvalidTrailer, 4004},
    {Msg::InvalidSection, 4005},
    {Msg::InvalidPartitionEntry, 4006},
    {Msg::UnknownImageKind, 4007},
    {Msg::InvalidLayout, 4008},
    {Msg::NotAnImage, 4009},

    // Compression codecs.
    {Msg::OpenBothModes, 4010},
    {Msg::OpenWriteStreamFailed, 4011},
    {Msg::OpenReadStreamFailed, 4012},
    {Msg::OpenCompressedWriteFailed, 4013},
    {Msg::OpenCompressedReadFailed, 4014},
    {Msg::CompressFailed, 4015},
    {Msg::DecompressFailed, 4016},
    {Msg::CloseCompressedWriteFailed, 4017},
    {Msg::CloseCompressedReadFailed, 4018},
    {Msg::CloseWriteStreamFailed, 4019},
    {Msg::CloseReadStreamFailed, 4020},

    // Self-extracting image files.
    {Msg::ExecutablePathFailed, 4030},
    {Msg::StubNotFound, 4101},

    // Image file access.
    {Msg::DataRegionShort, 4100},

    // Older floppy images.
    {Msg::LegacyNotSupported, 182},
    {Msg::LegacyNoGeometry, 4570},
    {Msg::LegacyTooLarge, 4571},
    {Msg::LegacySizeDiffers, 4572},

    // Wizard settings and pictures.
    {Msg::NotSettingsFile, 4200},
    {Msg::PictureUnsupported, 4201},
    {Msg::PictureNotJpeg, 4202},
    {Msg::PictureNotPng, 4203},
    {Msg::PictureNoMemoryFor, 4204},
    {Msg::PictureNoMemory, 4205},
    {Msg::PicturePngInit, 4206},
    {Msg::PicturePngInfoInit, 4207},
    {Msg::PictureGreyAlpha, 4208},
    {Msg::PictureColorPlanes, 4209},

    // Drive enumeration, partition tables and display texts.
    {Msg::PartitionChainLoops, 4300},
    {Msg::PartitionChainUnreadable, 4301},
    {Msg::PartitionPastEnd, 4302},
    {Msg::PartitionsOverlap, 4303},
    {Msg::PartitionTableTooLong, 4304},
    {Msg::GptDamaged, 4305},
    {Msg::LayoutEntryNotWritable, 4306},

    // Sector I/O and floppy tracks.
    {Msg::DriveRemoved, 4320},
    {Msg::BadSectorsNotRecreated, 4321},

    // Access through the desktop's disk service.
    {Msg::DiskServiceMissing, 4322},
    {Msg::DiskServiceBusUnreachable, 4323},
    {Msg::DiskServiceRefused, 4324},
    {Msg::DiskServiceNoAgent, 4325},
    {Msg::DiskServiceCancelled, 4326},
    {Msg::DiskServiceTimedOut, 4327},
    {Msg::DiskServiceWrongDevice, 4328},
    {Msg::DiskServiceUnknownDevice, 4329},
    {Msg::DiskServiceNeedsAuthorisation, 4330},

    // Imaging operations and the command line.
    {Msg::ProgressCaption, 4500},
    {Msg::ProgressCaptionValue, 4501},
    {Msg::Preparing, 4502},
    {Msg::Finishing, 4503},
    {Msg::ReadingFrom, 4504},
    {Msg::WritingTo, 4505},
    {Msg::FormattingDrive, 4506},
    {Msg::VerifyingDrive, 4507},
    {Msg::CheckingFile, 4508},
    {Msg::ErasingContent, 4509},
    {Msg::ErasingContentPass, 4510},
    {Msg::ProgressSizes, 4511},
    {Msg::ProgressTimes, 4512},
    {Msg::UnknownOperation, 4513},
    {Msg::OperationStartFailed, 4514},
    {Msg::OperationAborted, 4515},
    {Msg::QuestionPrompt, 4516},
    {Msg::QuestionRepeat, 4517},
    {Msg::QuestionNoTerminal, 4518},
    {Msg::CancelRequested, 4519},

    // Preparing and finishing the imaging operations.
    {Msg::NotEnoughFreeSpace, 135},
    {Msg::SectorCountDiffers, 139},
    {Msg::DriveTooSmall, 145},
    {Msg::ReadOnlyFile, 159},
    {Msg::ReplaceFile, 160},
    {Msg::ConfirmOverwrite, 183},
    {Msg::DriveTypeDiffers, 184},
    {Msg::NoUsedSectors, 186},
    {Msg::SameInOutFile, 4540},
    {Msg::FileVerified, 4541},
    {Msg::FileCorrupt, 4542},
    {Msg::NoCdDvdDrives, 4543},
    {Msg::BadSectorsTitle, 4544},
    {Msg::BadSectorsSummary, 4545},
    {Msg::BadSectorsColumns, 4546},
    {Msg::BadSectorOffset, 4547},
    {Msg::DeleteFailed, 4548},
    {Msg::DescriptionKept, 4549},
    {Msg::DescriptionNotRestored, 4550},
    {Msg::NotAFile, 4555},
    {Msg::WrittenCorrupt, 4770},
    {Msg::GptBackupWritten, 4771},
    {Msg::GptBackupNoRoom, 4772},
    {Msg::GptBackupFailed, 4773},

    // Compressed raw images and verifying writes.
    {Msg::DecoderUnavailable, 4800},
    {Msg::CompressedTruncated, 4801},
    {Msg::CompressedCorrupt, 4802},
    {Msg::CompressedSizeDiffers, 4803},
    {Msg::NotWholeSectors, 4804},
    {Msg::ZipNotReadable, 4805},
    {Msg::ZipNoImage, 4806},
    {Msg::ZipSeveralImages, 4807},
    {Msg::ZipEncrypted, 4808},
    {Msg::ZipUnsupportedMethod, 4809},
    {Msg::ZipBomb, 4810},
    {Msg::DifferingSectorsTitle, 4820},
    {Msg::DifferingSectorsColumns, 4821},
    {Msg::SectorRunText, 4822},
    {Msg::WrittenSoFar, 4823},
    {Msg::WrittenSoFarOfUnknown, 4824},
    {Msg::ImageLargerThanDisk, 4825},
    {Msg::VerifyMismatch, 4826},

    // Command line (main program only).
    {Msg::OnlyContainerFiles, 4530},

    // Boot disk creation.
    {Msg::NoSectors, 190},
};

// These are texts only this program shows, each under its number. 179, 191 and 4562 to 4567 are
// the numbers windowmessages.h names for the window's messages, so a number changed here must
// change there too. Many others are tooltips under the number of their control. kTagHelp serves
// four controls. A "%s" and the one "%02X" are filled from the caller's values in order, so a text
// has to keep the placeholders its callers fill.
constexpr OwnMessage kOwn[] = {

    // Start-up, the main window and its dialogs (main program only).
    {179, "Failed to open '%s'. Please check your installation."},
    {191,
     "Please note that you may not open the disk drives yourself. Dravelon opens them through the "
     "desktop's disk service (UDisks2), which asks for your password when a drive is really read, "
     "written or erased; drives that the service will not open for you are not listed.\nTo open every "
     "drive directly, start Dravelon as root, or ask your administrator to add you to the group \"disk\" "
     "(log in again afterwards)."},
    {1012, "Enter a description for the image file here."},
    {1014, "Description for image file."},
    {1016, "Create image file from disk drive."},
    {1018, "Create disk drive from image file."},
    {1121, "If files of type IFU should be associated with application. This will allow you to double-click "
           "these files to open them."},
    {1122, "If files of type IFC should be associated with application. This will allow you to double-click "
           "these files to open them."},
    {1123, "If quick access to actions should be added to the context menu of the file manager when "
           "right-clicking on a file associated with this application."},
    {1125, "If files of type SSF should be associated with application. This will allow you to double-click "
           "these files to open them."},
    {1127, "If files of type IMG should be associated with application. This will allow you to double-click "
           "these files to open them."},
    {1191, "Get information for the selected disk drive."},
    {1192, "Get information for the selected disk drive."},
    {1225, "Location of image file to be written."},
    {1226, "Location of image file to be read."},
    {4560,
     "Do you want to cancel the operation?\nA disk that is being written keeps what has been written so "
     "far."},
    {4562, "%s is not an image file: only files can be written to a disk drive."},
    {4563,
     "Dravelon cannot open its window: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
     "Start it from a desktop session, or use its command line (dravelon --help)."},
    {4564, "Dravelon cannot open its window: the display %s cannot be reached."},
    {4566, "%s is a folder, not an image file."},
    {4567,
     "There is no disk drive to choose. Only the drives you may open are listed: see the settings, or start "
     "Dravelon with access to the disk devices."},

    // The settings dialog: tooltips by control number, and its messages.
    {224, "Reset logical drives tags to default values?"},
    {226, "Reset physical drives tags to default values?"},
    {1035,
     "If alpha blending should be used when windows are moved. This will make the windows semi-transparent "
     "revealing windows located underneath."},
    {1046, "If list controls should display gridlines for improved readability."},
    {1049,
     "Displays a confirmation dialog before writing to disk drive. It is recommended to leave this option "
     "turned on."},
    {1051, "If write operations to a floppy disk should be verified."},
    {1052, "If floppy disk should be formatted before data is written to it."},
    {1053, "Check this option to allow disk drive drop lists to display the size of floppy disks. You may "
           "uncheck this option if you are not working with floppy drives."},
    {1054,
     "If bad sectors found in the image file should be recreated on the floppy disk when it is formatted."},
    {1056, "If a sound should be played when an action is cancelled or completed."},
    {1096, "Enter a new description for the image file here."},
    {1112,
     "The delay in milliseconds before a tooltip is displayed. Tooltips will be displayed when the cursor "
     "is hovering over a control. This text is an example of a tooltip."},
    {1113, "Use bzip2 when creating IFC and EXE image files. This will make the imaging process pause for a "
           "while every few seconds to compress the data."},
    {1114,
     "Use RLE when creating IFC and EXE image files. This compression method is extremely fast but might "
     "compress the data poorly depending on what the disk drive contains."},
    {1117,
     "Automatically check for updates once a week. A message will be displayed at startup if there is a "
     "newer version available."},
    {1118,
     "If logical drives should be displayed. Each logical drive has a drive letter assigned, i.e. \"A:\", "
     "\"C:\". Here they are the volumes (partitions) the system knows, such as sdb1."},
    {1119,
     "If physical drives should be displayed. Each physical drive might contain several logical drives."},
    {1126,
     "Displays a warning if the image file and disk drive do not have the same drive type, i.e. \"Removable "
     "Drive\", \"Physical Drive\"."},
    {1129,
     "If unreadable sectors should not stop a read. Each one is retried, and when it stays unreadable it is "
     "marked in the image file and listed when the read has finished."},
    {1131, "If the disk the running system starts from (and its volumes) should be refused for every write "
           "operation. It is recommended to leave this option turned on."},
    {1134,
     "If only the sectors up to the end of the last partition stored in an image of a physical drive should "
     "be written, leaving the rest of the disk drive untouched."},
    {1136, "The number of times to retry reading a sector before deciding it to be a bad sector (1 to 10)."},
    {1175,
     "The text logical drives are listed with. Tags:\n#DRIVETYPE# (Removable Disk), #DRIVELETTER# (sdb1), "
     "#DRIVESIZE# (1.91 GB), #BYTESPERSEC# (512), #TOTALSECTORS# (4 000 000), #VOLUMENAME# (BACKUP), "
     "#VOLUMESERIAL# (0x6A4F6D3A), #FREEDISKSPACE# (1.20 GB), #FILESYSTEM# (FAT32)"},
    {1176,
     "The text physical drives are listed with. Tags:\n#DRIVETYPE# (PhysicalDrive1), #DRIVELETTERS# (sdb1 "
     "sdb2), #DRIVESIZE# (14.91 GB), #INTERFACETYPE# (USB), #MEDIATYPE# (Removable Media), #VENDORNAME# "
     "(Kingston), #PRODUCTNAME# (DataTraveler), #PRODUCTREVISION# (1.00), #SERIALNUMBER# (0012345), "
     "#BYTESPERSEC# (512), #TOTALSECTORS# (31 266 816), #USEDSECTORS# (31 266 816)"},
    {1177, "Reset the logical drive tags to default values."},
    {1178, "Reset the physical drive tags to default values."},
    {1218,
     "If only the sectors up to the end of the last partition of a physical drive should be read, leaving "
     "out unpartitioned space at the end of the disk drive."},
    {1221, "Displays a warning if the image file and disk drive do not have the same number of sectors."},
    {4575, "Please enter a whole number between 0 and %s."},

    // Update checks, version history, support page and feedback.
    {4850, "You need to be connected to the internet for this to work."},
    {4851, "Version %s is available for download. Do you want more information?"},
    {4852, "This will open your default web browser. Do you want to continue?"},
    {4853, "The 'Comment' field cannot be empty!"},
    {4854, "Failed to get return code for operation."},
    {4855, "Your feedback was sent successfully!"},
    {4856, "Retrieving version information..."},
    {4857, "The server %s did not answer in time."},
    {4858, "The answer of the server %s is larger than %s bytes and was not read."},
    {4859, "The server %s redirected the request too many times."},
    {4860, "Failed to reach the server %s: %s"},
    {4861, "The version history could not be retrieved: the server %s answered with status %d."},

    // The wizard settings editor and its preview.
    {4900, "Failed to get name for temporary path on system."},
    {4901, "Failed to start preview of Skerrow wizard."},
    {1020, "Product name."},
    {1021,
     "Location of the picture to use. The picture will be scaled to 170x118 pixels. Leave this box empty "
     "to use the built-in default. PNG pictures with alpha channels are also supported."},
    {1022, "The version of this image file in x.x.x.x format, i.e. \"1.0\", \"1.27.162.0\"."},
    {1023, "Text to be displayed for clickable web link."},
    {1024, "Release date for product."},
    {1025, "Product version."},
    {1026, "URL for clickable web link."},
    {1027, "If the window should be displayed in the wizard."},
    {1030, "Title for window."},
    {1039, "Force a connection to the server to be established. This will ensure that users are always "
           "installing the latest version available since the wizard will not continue if it cannot download "
           "the update information from the server."},
    {1041, "URL containing the version information. This URL can point directly to a text file or a CGI "
           "script. See the documentation for more information on how to create the file on the web server "
           "containing the version information."},
    {1047, "Session related actions to perform after the disk drive has been created."},
    {1048, "If a custom picture should be used instead of the built-in default."},
    {1055, "If a dialog should be displayed when a disk drive is successfully created."},
    {1219,
     "Location of the picture to use. The picture will be scaled to a height of 296 pixels. The width can "
     "be anything from 1 to 507 pixels. If the picture is wider than 200 pixels it will be used as a "
     "background for the text. PNG pictures with alpha channels are also supported."},
    {1228, "The execution level used when the wizard starts. Choose asInvoker if you only want the user to "
           "work with floppy drives or choose requireAdministrator to let the user work with all drive "
           "types."},
    {1032, kTagHelp},
    {1033, kTagHelp},
    {1150, kTagHelp},
    {1153, kTagHelp},

    // Command line (main program only).
    {4531, "%s does not name a disk drive.\nGive its device path (for example /dev/sdb) or its number (for "
           "example PhysicalDrive1)."},
    {4532, "The disk drive %s was not found on the system."},
    {4534, "Unknown option %s."},

    // Boot disk creation.
    {103, "No USB Flash Drives were found on the system."},
    {144, "This feature is not supported on Windows 9x."},
    {166, "Failed to automatically detect geometry for disk, using default values of C/255/63.\nThe last %s "
          "on disk will be inaccessible because of cylinder boundaries.\nIf you know the correct geometry "
          "for this disk please report it."},
    {200,
     "You need to activate the display of physical disk drives in the settings to run the Boot Disk Wizard."},
    {204,
     "IBM PC-DOS does not support the FAT32 file system.\nIf you need FAT32 support you should use MS-DOS."},
    {206, "Boot disk was successfully created using %s boot files!"},
    {208, "The partition size will become %s due to cylinder boundaries.\nDo you want to continue?"},
    {210, "Partition sizes larger than 32GB are currently not supported."},
    {212, "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT16 instead?"},
    {214, "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT32 instead?"},
    {216, "Minimum partition size for FAT16 is 16MB.\nDo you want to use FAT12 instead?"},
    {218, "Maximum partition size for FAT16 is 2GB.\nDo you want to use FAT32 instead?"},
    {220, "Minimum partition size for FAT32 is 32MB.\nDo you want to use FAT12 instead?"},
    {222, "Minimum partition size for FAT32 is 32MB.\nDo you want to use FAT16 instead?"},
    {223, "NT does not support the FAT32 file system.\nIf you need FAT32 support you should use MS-DOS."},
    {4690, "Failed to locate any boot files under %s."},
    {4691, "All data currently on %s will be destroyed.\nDo you want to continue?"},
    {4692, "Minimum partition size is %s."},
    {4693, "Maximum partition size is %s."},
    {4694, "%s is too small to hold a boot partition."},
    {4695, "The boot files under %s need %s, but the partition holds only %s."},
    {4696, "Partitioning %s"},
    {4697, "Installing boot code on %s"},
    {4698, "Copying boot files to %s"},
    {4699, "There is not enough room on %s for %s."},
    {4700, "The root directory on %s has no free entry for %s."},
    {4701, "%s is too large for a FAT file system."},
    {4702, "A %s file system does not fit a partition of %s."},
    {4703, "The partition on %s has not been formatted."},
    {4704, "The partition type 0x%02X on %s is no FAT file system."},
    {4705, "The partition reaches past the end of %s."},
    {4706, "%s needs a value."},
    {4707, "%s is not a valid value for %s."},
    {4708, "%s is a partition. Boot disks are made on whole drives (such as /dev/sdb)."},
    {4709, "%s is not on a USB bus. Name it together with --any-bus to make it bootable all the same."},
    {4710, "Answered Yes (--yes)."},
};

// constexpr makes the composition of both lists happen at compile time.
constexpr auto kEntries = ComposeStringTable(kShared, kOwn);

} // namespace

const CStringTable& DravelonStringTable() {
    // A function-local static is built on the first call only, and that build is thread-safe in
    // C++. Every call returns the same table.
    static const CStringTable table("Dravelon", kEntries);
    return table;
}
