// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Symbolic names of the messages the shared code reports. Each program's string
// table maps these names to its own message number and text, because the two
// programs number their shared messages differently (and differ in a few texts).
// Messages that only one program's user interface shows are addressed by number.
enum class Msg : std::uint16_t {
    None = 0,

    // Disk access and boot disk messages.
    DmfUnsupported,           // "Formatting floppy disks in the DMF format ..."
    LockFailed,               // "Failed to lock %s."
    UnlockFailed,             // "Failed to unlock %s."
    UpdatePropertiesFailed,   // "Failed to update partition information for %s."
    DismountFailed,           // "Failed to dismount %s."
    OpenFailed,               // "Failed to open %s."
    SetupMediaTypeFailed,     // "Failed to setup media type for %s."
    NoMedia,                  // "There is no media in %s."
    DriveTypeFailed,          // "Failed to determine disk drive type for %s."
    WriteProtected,           // "The disk drive %s is write protected."
    CommandUnsupported,       // "The disk drive %s does not support the requested command. ..."
    FormatTrackFailed,        // "Failed to format track %d, head %d on %s."
    VerifyTrackFailed,        // "Failed to verify track %d, head %d on %s."
    ReadSectorFailed,         // "Failed to read sector %I64u on %s."
    WriteSectorFailed,        // "Failed to write sector %I64u on %s."
    CloseFailed,              // "Failed to close %s."
    GetLayoutFailed,          // "Failed to get drive layout information for %s."
    GetVolumeInfoFailed,      // "Failed to get volume information for %s."
    GetFreeSpaceFailed,       // "Failed to get free disk space information for %s."
    SetLayoutFailed,          // "Failed to set drive layout information for %s."
    SetFilePointerFailed,     // "Failed to set file pointer for %s."
    ReadPartitionTableFailed, // "Failed to read partition table from %s."
    InvalidMbrSignature,      // "%s does not contain a valid MBR signature."
    ReadFromFailed,           // "Failed to read from %s."
    WriteToFailed,            // "Failed to write to %s."
    ReadPvdFailed,            // "Failed to read primary volume descriptor from %s."
    ProtectedDrive,           // "For security reasons %s is not allowed in any write operations. ..."
    EnumerateLogicalFailed,   // "Failed to enumerate logical drive strings on system."
    ReadBytesFailed,          // "Failed to read %d bytes at sector %I64u on %s."
    WriteBytesFailed,         // "Failed to write %d bytes at sector %I64u on %s."
    GetFileSizeFailed,        // "Failed to get file size for %s."
    GetDriveLettersFailed,    // "Failed to get drive letters for %s."
    GetPartitionInfoFailed,   // "Failed to get partition information for %s."
    QueryStorageFailed,       // "Failed to query storage properties for %s."
    FloppyFormatUnsupported,  // "Formatting floppy disks with %d tracks and %d sectors/track is unsupported."

    // Image file container.
    InvalidImageSignature, // "%s does not contain a valid image file signature."
    NewerVersion,          // "The file %s was created with a newer version of %s. ..."
    TruncateFailed,        // "Failed to truncate %s."
    InvalidTrailer,        // trailer offsets outside the file, or an end before its start
    InvalidSection,        // a section that is too large, not XML, or holds impossible values
    InvalidPartitionEntry, // a PARTITION whose NUMBER is out of range

    // Compression codecs.
    OpenBothModes,              // "Failed to open %s in both read and write mode."
    OpenWriteStreamFailed,      // "Failed to open write file stream for %s."
    OpenReadStreamFailed,       // "Failed to open read file stream for %s."
    OpenCompressedWriteFailed,  // "Failed to open compressed write file stream for %s."
    OpenCompressedReadFailed,   // "Failed to open compressed read file stream for %s."
    CompressFailed,             // "Failed to compress data to %s."
    DecompressFailed,           // "Failed to decompress data from %s."
    CloseCompressedWriteFailed, // "Failed to close compressed write file stream for %s."
    CloseCompressedReadFailed,  // "Failed to close compressed read file stream for %s."
    CloseWriteStreamFailed,     // "Failed to close write file stream for %s."
    CloseReadStreamFailed,      // "Failed to close read file stream for %s."

    // Self-extracting image files.
    ExecutablePathFailed, // "Failed to get path to executable."
    StubNotFound,         // the main program carries no complete stub executable

    // Image file access.
    DataRegionShort, // the data region ends before the sectors its sections describe

    // Wizard settings and pictures.
    NotSettingsFile,    // a settings file that is not XML or has another root
    PictureUnsupported, // "The file %s has an unsupported format."
    PictureNotJpeg,     // "The file %s does not appear to be a JPEG file."
    PictureNotPng,      // "The file %s does not appear to be a PNG file."
    PictureNoMemoryFor, // "Failed to allocate memory for %s."
    PictureNoMemory,    // "Failed to allocate memory."
    PicturePngInit,     // "Failed to initialize png_ptr."
    PicturePngInfoInit, // "Failed to initialize info_ptr."
    PictureGreyAlpha,   // "Greyscale PNG images with alpha channels are currently unsupported."
    PictureColorPlanes, // "Bitmaps with multiple color planes are not supported."

    // Drive enumeration, partition tables and display texts.
    PartitionChainLoops,      // the chain of logical partitions leads back into itself
    PartitionChainUnreadable, // a boot record of the chain cannot be read
    PartitionPastEnd,         // an entry reaches past the end of the disk
    PartitionsOverlap,        // two entries share sectors
    PartitionTableTooLong,    // more entries than the layout has room for
    GptDamaged,               // GUID partition table and its backup both fail their checks
    LayoutEntryNotWritable,   // a layout entry outside the master boot record asks to be written

    // Sector I/O and floppy tracks.
    DriveRemoved,           // the drive or its medium went away during an operation
    BadSectorsNotRecreated, // the floppy driver numbers sectors itself

    // Imaging operations and the command line.
    ProgressCaption,      // "Progress"
    ProgressCaptionValue, // "Progress [%s]"
    Preparing,            // "Preparing..."
    Finishing,            // "Finishing..."
    ReadingFrom,          // "Reading from %s"
    WritingTo,            // "Writing to %s"
    FormattingDrive,      // "Formatting %s"
    VerifyingDrive,       // "Verifying %s"
    CheckingFile,         // "Checking file %s"
    ErasingContent,       // "Erasing content of %s"
    ErasingContentPass,   // "Erasing content of %s (pass %d of 4)"
    ProgressSizes,        // "%s of %s"
    ProgressTimes,        // "%s elapsed / %s remaining"
    UnknownOperation,     // an operation code without a worker
    OperationStartFailed, // the worker thread could not be started
    OperationAborted,     // the worker stopped on an unexpected condition
    QuestionPrompt,       // the answers offered after a question on the terminal
    QuestionRepeat,       // asked again after an answer that is neither yes nor no
    QuestionNoTerminal,   // a question answered No because nobody can answer it
    CancelRequested,      // Ctrl-C was pressed during an operation

    // Preparing and finishing the imaging operations.
    ReadOnlyFile,           // "%s is read only."
    ReplaceFile,            // "%s already exists.\nDo you want to replace it?"
    NoSectors,              // "%s does not contain any sectors."
    NoUsedSectors,          // "%s has no used sectors. ..."
    NotEnoughFreeSpace,     // "The destination drive does not have enough free space ..."
    DriveTooSmall,          // "The disk drive (%s) is too small to fit the image file (%s)."
    DriveTypeDiffers,       // "The drive type between the image file and disk drive differs. ..."
    SectorCountDiffers,     // "The number of sectors in the image file and disk drive differs. ..."
    ConfirmOverwrite,       // "This will overwrite the content of %s.\nDo you want to continue?"
    OnlyContainerFiles,     // "Only files of type .IFU, .IFC and .EXE are supported."
    SameInOutFile,          // "The out file name cannot be the same as the in file name."
    FileVerified,           // "File content has been verified and is OK."
    FileCorrupt,            // "File content is corrupt."
    NoCdDvdDrives,          // "No CD/DVD Drives were found on the system."
    BadSectorsTitle,        // "Bad Sectors"
    BadSectorsSummary,      // "%s (%s) of %s (%s), %s"
    BadSectorsColumns,      // the column titles of the list
    BadSectorOffset,        // "%s (%s)": size and byte count of a sector's offset
    DeleteFailed,           // a half-written image file could not be removed
    DescriptionKept,        // a description change failed and the file was put back as it was
    DescriptionNotRestored, // a description change failed and putting the file back failed too
    NotAFile,               // an image file name that belongs to a device, folder or pipe

    // Boot disk creation.

    // Compressed raw images (downloaded operating systems) and verifying writes.
    DecoderUnavailable,    // "%s is compressed with %s, which this program cannot read."
    CompressedTruncated,   // the file ends before its compressed data do
    CompressedCorrupt,     // the compressed data do not decode or fail a checksum
    CompressedSizeDiffers, // the data decode to another size than the file records
    NotWholeSectors,       // the data are not a whole number of sectors
    ZipNotReadable,        // not a zip archive that can be read
    ZipNoImage,            // an archive without a disk image
    ZipSeveralImages,      // an archive with more than one disk image
    ZipEncrypted,          // the image in the archive is encrypted
    ZipUnsupportedMethod,  // the image in the archive is compressed with an unknown method
    ZipBomb,               // the image claims more than its method can produce
    DifferingSectorsTitle,   // "Differing Sectors"
    DifferingSectorsColumns, // the column titles of the list
    SectorRunText,           // "%s - %s": the first and last sector of a run

    Count
};
