// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every message the shared code reports, each named once with its printf-style
// text: X(name, text). The order gives the values of `Msg`.
//
// Both programs show these messages, but each numbers them its own way, so the
// numbers live in each program's string table. Where the two programs word a
// message differently, the text here is kWordedByEachProgram and each program
// that numbers the message gives its own text.

inline constexpr char kWordedByEachProgram[] = "";

// An X-macro: the caller defines X(name, text) and passes it in. messageid.h expands each entry to
// `name,` after None = 0, so DmfUnsupported gets 1, LockFailed gets 2, and Count follows the last
// entry; inserting, removing or reordering entries therefore renumbers every later Msg value. Each
// text is a format for FormatMessageText, so its conversions must match the arguments in order:
// ReadBytesFailed takes a count for %d, then an unsigned 64-bit sector for %I64u, then a name for
// %s. Every line but the last ends in a backslash; one left out ends the macro early.
#define DRAVELON_SHARED_MESSAGES(X)                                                                          \
    /* Disk access and boot disk messages. */                                                                \
    X(DmfUnsupported, kWordedByEachProgram)                                                                  \
    X(LockFailed, "Failed to lock %s.")                                                                      \
    X(UnlockFailed, "Failed to unlock %s.")                                                                  \
    X(UpdatePropertiesFailed, "Failed to update partition information for %s.")                              \
    X(DismountFailed, "Failed to dismount %s.")                                                              \
    X(OpenFailed, "Failed to open %s.")                                                                      \
    X(SetupMediaTypeFailed, "Failed to setup media type for %s.")                                            \
    X(NoMedia, "There is no media in %s.")                                                                   \
    X(DriveTypeFailed, "Failed to determine disk drive type for %s.")                                        \
    X(WriteProtected, "The disk drive %s is write protected.")                                               \
    X(PermissionDenied, "You have no permission to open %s.\nRun the command as root (for example with "     \
                        "sudo), or as a member of the group that owns the device.")                          \
    X(PartitionsShowLater, "The new partitions of %s cannot be shown yet: another program holds a "          \
                           "partition of the disk open. The data is written; the new partitions show "       \
                           "after the disk is unplugged and plugged in again.")                              \
    X(CommandUnsupported, "The disk drive %s does not support the requested command.\nYou might be using a " \
                          "USB floppy drive that does not support the requested format.")                    \
    X(FormatTrackFailed, "Failed to format track %d, head %d on %s.")                                        \
    X(VerifyTrackFailed, "Failed to verify track %d, head %d on %s.")                                        \
    X(ReadSectorFailed, "Failed to read sector %I64u on %s.")                                                \
    X(WriteSectorFailed, "Failed to write sector %I64u on %s.")                                              \
    X(CloseFailed, "Failed to close %s.")                                                                    \
    X(GetLayoutFailed, "Failed to get drive layout information for %s.")                                     \
    X(GetVolumeInfoFailed, "Failed to get volume information for %s.")                                       \
    X(GetFreeSpaceFailed, "Failed to get free disk space information for %s.")                               \
    X(SetLayoutFailed, "Failed to set drive layout information for %s.")                                     \
    X(SetFilePointerFailed, "Failed to set file pointer for %s.")                                            \
    X(ReadPartitionTableFailed, "Failed to read partition table from %s.")                                   \
    X(InvalidMbrSignature, "%s does not contain a valid MBR signature.")                                     \
    X(ReadFromFailed, kWordedByEachProgram)                                                                  \
    X(WriteToFailed, kWordedByEachProgram)                                                                   \
    X(ReadPvdFailed, "Failed to read primary volume descriptor from %s.")                                    \
    X(ProtectedDrive, kWordedByEachProgram)                                                                  \
    X(EnumerateLogicalFailed, "Failed to enumerate logical drive strings on system.")                        \
    X(ReadBytesFailed, "Failed to read %d bytes at sector %I64u on %s.")                                     \
    X(WriteBytesFailed, "Failed to write %d bytes at sector %I64u on %s.")                                   \
    X(GetFileSizeFailed, "Failed to get file size for %s.")                                                  \
    X(GetDriveLettersFailed, "Failed to get drive letters for %s.")                                          \
    X(GetPartitionInfoFailed, "Failed to get partition information for %s.")                                 \
    X(QueryStorageFailed, "Failed to query storage properties for %s.")                                      \
    X(FloppyFormatUnsupported,                                                                               \
      "Formatting floppy disks with %d tracks and %d sectors/track is unsupported.")                         \
    /* Image file container. */                                                                              \
    X(InvalidImageSignature, "%s does not contain a valid image file signature.")                            \
    X(NewerVersion, "The file %s was created with a newer version of %s.\nPlease download the new version "  \
                    "to open the file.")                                                                     \
    X(TruncateFailed, "Failed to truncate %s.")                                                              \
    X(InvalidTrailer, "The image file %s is damaged: its trailer points outside the file.")                  \
    X(UnknownImageKind,                                                                                      \
      "The image file %s is damaged: its trailer names an unknown kind of image file (%d).")                 \
    X(NotAnImage, "%s is neither a file nor a disk drive and cannot be opened as an image file.")            \
    X(InvalidLayout, "The image file %s is damaged: the parts its trailer locates overlap or leave gaps.")   \
    X(InvalidSection, "The image file %s is damaged: its %s section cannot be read.")                        \
    X(InvalidPartitionEntry,                                                                                 \
      "The image file %s is damaged: its partition list holds an invalid partition number.")                 \
    /* Compression codecs. */                                                                                \
    X(OpenBothModes, "Failed to open %s in both read and write mode.")                                       \
    X(OpenWriteStreamFailed, "Failed to open write file stream for %s.")                                     \
    X(OpenReadStreamFailed, "Failed to open read file stream for %s.")                                       \
    X(OpenCompressedWriteFailed, "Failed to open compressed write file stream for %s.")                      \
    X(OpenCompressedReadFailed, "Failed to open compressed read file stream for %s.")                        \
    X(CompressFailed, "Failed to compress data to %s.")                                                      \
    X(DecompressFailed, "Failed to decompress data from %s.")                                                \
    X(CloseCompressedWriteFailed, "Failed to close compressed write file stream for %s.")                    \
    X(CloseCompressedReadFailed, "Failed to close compressed read file stream for %s.")                      \
    X(CloseWriteStreamFailed, "Failed to close write file stream for %s.")                                   \
    X(CloseReadStreamFailed, "Failed to close read file stream for %s.")                                     \
    /* Self-extracting image files. */                                                                       \
    X(ExecutablePathFailed, "Failed to get path to executable.")                                             \
    X(StubNotFound,                                                                                          \
      "%s does not carry a complete self-extracting program, so no self-extracting image file can be made.") \
    /* Image file access. */                                                                                 \
    X(DataRegionShort,                                                                                       \
      "The image file %s is damaged: its data ends before all of the sectors it describes were read.")       \
    /* Older floppy images. */                                                                               \
    X(LegacyNotSupported,                                                                                    \
      "You can only import image files created by Plinthor 2.x or later.\nCompatible IMG "                   \
      "files are not supported.")                                                                            \
    X(LegacyNoGeometry, "The Plinthor file %s does not give the tracks and sectors per track of its floppy " \
                        "disk.")                                                                             \
    X(LegacyTooLarge,                                                                                        \
      "The Plinthor file %s describes %u tracks of %u sectors, more than a floppy disk holds.")              \
    X(LegacySizeDiffers, "The Plinthor file %s is damaged: it holds %I64u bytes of floppy data, but its "    \
                         "floppy disk has %I64u bytes.")                                                     \
    /* Wizard settings and pictures. */                                                                      \
    X(NotSettingsFile, "The file %s is not a valid settings file.")                                          \
    X(PictureUnsupported, "The file %s has an unsupported format.")                                          \
    X(PictureNotJpeg, "The file %s does not appear to be a JPEG file.")                                      \
    X(PictureNotPng, "The file %s does not appear to be a PNG file.")                                        \
    X(PictureNoMemoryFor, "Failed to allocate memory for %s.")                                               \
    X(PictureNoMemory, "Failed to allocate memory.")                                                         \
    X(PicturePngInit, "Failed to initialize png_ptr.")                                                       \
    X(PicturePngInfoInit, "Failed to initialize info_ptr.")                                                  \
    X(PictureGreyAlpha, "Greyscale PNG images with alpha channels are currently unsupported.")               \
    X(PictureColorPlanes, "Bitmaps with multiple color planes are not supported.")                           \
    /* Drive enumeration, partition tables and display texts. */                                             \
    X(PartitionChainLoops,                                                                                   \
      "The partition table of %s is damaged: its chain of logical partitions leads back into itself. The "   \
      "partitions after that point are not listed, and the whole disk counts as used.")                      \
    X(PartitionChainUnreadable, "Failed to read the chain of logical partitions of %s. The partitions "      \
                                "after that point are not listed, and the whole disk counts as used.")       \
    X(PartitionPastEnd, "The partition table of %s is damaged: a partition reaches past the end of the "     \
                        "disk. The whole disk counts as used.")                                              \
    X(PartitionsOverlap,                                                                                     \
      "The partition table of %s is damaged: its partitions overlap. The whole disk counts as used.")        \
    X(PartitionTableTooLong,                                                                                 \
      "The partition table of %s holds more partitions than can be listed. The partitions after that point " \
      "are not listed, and the whole disk counts as used.")                                                  \
    X(GptDamaged, "The GUID partition table of %s and its backup copy are damaged. No partitions are "       \
                  "listed, and the whole disk counts as used.")                                              \
    X(LayoutEntryNotWritable, "Failed to set drive layout information for %s: only the four entries of the " \
                              "master boot record can be written.")                                          \
    /* Sector I/O and floppy tracks. */                                                                      \
    X(DriveRemoved, "The disk drive %s is no longer there: the drive or its medium has been removed.")       \
    X(BadSectorsNotRecreated,                                                                                \
      "The floppy disk in %s is formatted by the system's floppy driver, which numbers the sectors itself: " \
      "the unreadable sectors of the image cannot be recreated. They are left unwritten on the new disk.")   \
    /* Access through the desktop's disk service, as the second line under the failure it explains. */       \
    X(DiskServiceMissing,                                                                                    \
      "You may not do this yourself, and the desktop's disk service (UDisks2), which does it for users who " \
      "give their password, is not running.\nRun the program as root, join the group \"disk\" (and log in "  \
      "again), or install udisks2.")                                                                         \
    X(DiskServiceBusUnreachable,                                                                             \
      "You may not do this yourself, and the system message bus, through which the desktop's disk service "  \
      "would do it, cannot be reached.\nRun the program as root, or join the group \"disk\" (and log in "    \
      "again).")                                                                                             \
    X(DiskServiceRefused,                                                                                    \
      "You may not do this yourself, and the desktop's disk service refused: you are not authorised to.\n"   \
      "Run the program as root, join the group \"disk\" (and log in again), or ask your administrator for "  \
      "the right.")                                                                                          \
    X(DiskServiceNoAgent,                                                                                    \
      "You may not do this yourself. The desktop's disk service does it once you give your password, but "   \
      "nothing here can ask you for it (no authentication agent is running).\nStart the program from your "  \
      "desktop or from a terminal, run it as root, or join the group \"disk\" (and log in again).")          \
    X(DiskServiceCancelled, "It was cancelled while the desktop's disk service waited for your password.")   \
    X(DiskServiceTimedOut, "The desktop's disk service did not answer in time.")                             \
    X(DiskServiceWrongDevice,                                                                                \
      "The desktop's disk service handed over another device than the one asked for. It was not used.")      \
    X(DiskServiceUnknownDevice, "The desktop's disk service does not know the device; it may have been "     \
                                "removed.")                                                                  \
    X(DiskServiceNeedsAuthorisation, "It opens through the desktop's disk service once you give your "       \
                                     "password.")                                                            \
    /* Imaging operations and the command line. */                                                           \
    X(ProgressCaption, "Progress")                                                                           \
    X(ProgressCaptionValue, "Progress [%s]")                                                                 \
    X(Preparing, "Preparing...")                                                                             \
    X(Finishing, "Finishing...")                                                                             \
    X(ReadingFrom, "Reading from %s")                                                                        \
    X(WritingTo, "Writing to %s")                                                                            \
    X(FormattingDrive, "Formatting %s")                                                                      \
    X(VerifyingDrive, "Verifying %s")                                                                        \
    X(CheckingFile, "Checking file %s")                                                                      \
    X(ErasingContent, "Erasing content of %s")                                                               \
    X(ErasingContentPass, "Erasing content of %s (pass %d of 4)")                                            \
    X(ProgressSizes, "%s of %s")                                                                             \
    X(ProgressTimes, "%s elapsed / %s remaining")                                                            \
    X(UnknownOperation, "The operation with code %u is unknown.")                                            \
    X(OperationStartFailed, "Failed to start the operation.")                                                \
    X(OperationAborted, "The operation stopped unexpectedly: %s")                                            \
    X(QuestionPrompt, "[y/N]")                                                                               \
    X(QuestionRepeat, "Please answer y (yes) or n (no).")                                                    \
    X(QuestionNoTerminal, "There is no terminal to answer on: the answer is No.")                            \
    X(CancelRequested, "Cancelling... Press Ctrl-C again to stop at once.")                                  \
    X(OutcomeCompleted, "Completed: %s in %s (%s).")                                                         \
    X(OutcomeCancelled, "Cancelled after %s.")                                                               \
    X(OutcomeFailed, "Failed after %s.")                                                                     \
    X(OutcomeCancelledAtStart, "Cancelled before it started.")                                               \
    X(OutcomeFailedAtStart, "Failed before it started.")                                                     \
    X(OutcomePartlyOverwritten, "%s is now partly overwritten: sectors 0 to %s (%s) hold new data, the "     \
                                "rest of it what it held before.")                                           \
    X(OutcomeWhollyOverwritten, "All of %s has been overwritten.")                                           \
    X(OutcomeNothingOverwritten, "Nothing on %s has been overwritten.")                                      \
    X(VolumeUnmounted, "Unmounted %s from %s before writing.")                                               \
    /* Preparing and finishing the imaging operations. */                                                    \
    X(ReadOnlyFile, "%s is read only.")                                                                      \
    X(ReplaceFile, "%s already exists.\nDo you want to replace it?")                                         \
    X(NoSectors, "%s does not contain any sectors.")                                                         \
    X(NoUsedSectors,                                                                                         \
      "%s has no used sectors.\nCheck the settings on how to work with unused partition space.")             \
    X(NotEnoughFreeSpace, "The destination drive does not have enough free space to hold an uncompressed "   \
                          "image of %s (%s).\nDo you want to continue anyway?")                              \
    X(DriveTooSmall, "The disk drive (%s) is too small to fit the image file (%s).")                         \
    X(DriveTypeDiffers, "The drive type between the image file and disk drive differs.\n\nImage File: "      \
                        "%s\nDisk Drive: %s\n\nDo you want to continue?")                                    \
    X(SectorCountDiffers, "The number of sectors in the image file and disk drive differs.\n\nImage File: "  \
                          "%s sectors\nDisk Drive: %s sectors\n\nDo you want to continue?")                  \
    X(ConfirmOverwrite, "This will overwrite the content of %s.\nDo you want to continue?")                  \
    X(OnlyContainerFiles, "Only files of type .IFU, .IFC and .EXE are supported.")                           \
    X(SameInOutFile, "The out file name cannot be the same as the in file name.")                            \
    X(FileVerified, "File content has been verified and is OK.")                                             \
    X(FileCorrupt, "File content is corrupt.")                                                               \
    X(NoCdDvdDrives, "No CD/DVD Drives were found on the system.")                                           \
    X(BadSectorsTitle, "Bad Sectors")                                                                        \
    X(BadSectorsSummary, "%s (%s) of %s (%s), %s")                                                           \
    X(BadSectorsColumns, "Sector\tOffset")                                                                   \
    X(BadSectorOffset, "%s (%s)")                                                                            \
    X(DeleteFailed, "Failed to delete %s.")                                                                  \
    X(DescriptionKept, "%s\n\nThe image file has been left as it was.")                                      \
    X(DescriptionNotRestored, "%s\n\nThe image file could not be put back as it was:\n%s")                   \
    X(NotAFile, "%s is not a file. Image files can only be created as files.")                               \
    /* Compressed raw images (downloaded operating systems) and verifying writes. */                         \
    X(DecoderUnavailable, "%s is compressed with %s, which this program cannot read.")                       \
    X(CompressedTruncated, "%s is damaged: the file ends before its %s data are complete. Its download may " \
                           "have been cut short.")                                                           \
    X(CompressedCorrupt, "%s is damaged: its %s data cannot be decompressed.")                               \
    X(CompressedSizeDiffers, "%s is damaged: its data decompress to %s, but the file records %s.")           \
    X(NotWholeSectors, "%s decompresses to %s bytes, which is not a whole number of %u-byte sectors.")       \
    X(ZipNotReadable, "%s is not a zip archive that can be read.")                                           \
    X(ZipNoImage, "%s holds no disk image (a file whose name ends in .img or .iso).")                        \
    X(ZipSeveralImages, "%s holds several disk images: %s.\nExtract the one to write and choose it.")        \
    X(ZipEncrypted, "%s in %s is encrypted. Encrypted archives are not supported.")                          \
    X(ZipUnsupportedMethod, "%s in %s is compressed with a method this program cannot read.")                \
    X(ZipBomb, "%s in %s claims to decompress to %s from %s, more than its compression method can "          \
               "produce. The archive is damaged or was made to exhaust the disk.")                           \
    X(DifferingSectorsTitle, "Differing Sectors")                                                            \
    X(DifferingSectorsColumns, "Sectors\tOffset")                                                            \
    X(SectorRunText, "%s - %s")                                                                              \
    X(WrittenSoFar, "%s of %s had been written to %s when the write stopped.")                               \
    X(WrittenSoFarOfUnknown, "%s had been written to %s when the write stopped.")                            \
    X(ImageLargerThanDisk,                                                                                   \
      "The image in %s is larger than %s (%s): the disk was written to its end, and the rest "               \
      "of the image did not fit.")                                                                           \
    X(VerifyMismatch,                                                                                        \
      "Reading %s back after the write found sectors that differ from what was written: the "                \
      "disk does not hold the image. It may be faulty, or smaller than it claims to be.")                    \
    X(WrittenCorrupt, "File content is corrupt.\n%s now holds the damaged data of the image file.")          \
    X(GptBackupWritten, "The backup GPT partition table of %s has been written at the end of the disk.")     \
    X(GptBackupNoRoom, "The backup GPT partition table of %s could not be written: a partition lies where "  \
                       "it belongs, at the end of the disk. Repair the table with a partitioning tool.")     \
    X(GptBackupFailed, "Failed to write the backup GPT partition table of %s.")
