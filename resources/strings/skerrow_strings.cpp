// SPDX-License-Identifier: GPL-3.0-or-later
// The string table of the stub Skerrow. It numbers the shared messages its own
// way and words a few of them differently from the main program; the other texts
// come from the message list. Numbers from 4000 on are texts that have no
// established number.
#include "core/errors/stringtablebuilder.h"

namespace {

constexpr SharedMessageNumber kShared[] = {
    // Disk access.
    {Msg::DmfUnsupported, 104,
     "Formatting floppy disks in the DMF format (21 sectors/track) is unsupported on Windows 9x.\nPlease use "
     "Windows 2000 or later to format a floppy disk in the DMF format."},
    {Msg::LockFailed, 106},
    {Msg::UnlockFailed, 107},
    {Msg::UpdatePropertiesFailed, 108},
    {Msg::DismountFailed, 109},
    {Msg::OpenFailed, 110},
    {Msg::SetupMediaTypeFailed, 111},
    {Msg::NoMedia, 112},
    {Msg::DriveTypeFailed, 113},
    {Msg::WriteProtected, 114},
    {Msg::CommandUnsupported, 115},
    {Msg::FormatTrackFailed, 116},
    {Msg::VerifyTrackFailed, 117},
    {Msg::ReadSectorFailed, 119},
    {Msg::WriteSectorFailed, 120},
    {Msg::CloseFailed, 121},
    {Msg::GetLayoutFailed, 122},
    {Msg::GetVolumeInfoFailed, 123},
    {Msg::GetFreeSpaceFailed, 124},
    {Msg::SetFilePointerFailed, 127},
    {Msg::ReadPvdFailed, 128},
    {Msg::ReadPartitionTableFailed, 129},
    {Msg::WriteBytesFailed, 133},
    {Msg::ReadBytesFailed, 135},
    {Msg::GetDriveLettersFailed, 142},
    {Msg::QueryStorageFailed, 144},
    {Msg::ReadFromFailed, 151, "Failed to read from file %s."},
    {Msg::WriteToFailed, 154, "Failed to write to file %s."},
    {Msg::ProtectedDrive, 162, "For security reasons %s is not allowed in any write operations."},
    {Msg::EnumerateLogicalFailed, 166},
    {Msg::GetFileSizeFailed, 176},
    {Msg::GetPartitionInfoFailed, 180},
    {Msg::FloppyFormatUnsupported, 197},

    // Image file container.
    {Msg::InvalidImageSignature, 4001},
    {Msg::NewerVersion, 4002},
    {Msg::TruncateFailed, 4003},
    {Msg::InvalidTrailer, 4004},
    {Msg::InvalidSection, 4005},
    {Msg::InvalidPartitionEntry, 4006},

    // Compression codecs (the stub reads compressed data regions).
    {Msg::OpenBothModes, 4010},
    {Msg::OpenReadStreamFailed, 4012},
    {Msg::OpenCompressedReadFailed, 4014},
    {Msg::DecompressFailed, 4016},
    {Msg::CloseCompressedReadFailed, 4018},
    {Msg::CloseReadStreamFailed, 4020},

    // Start-up.
    {Msg::ExecutablePathFailed, 4030},

    // Image file access.
    {Msg::DataRegionShort, 4100},

    // Wizard settings and pictures.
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

    // Sector I/O and floppy tracks.
    {Msg::DriveRemoved, 4320},
    {Msg::BadSectorsNotRecreated, 4321},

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

    // Preparing the write operation (the stub's wizard asks these too).
    {Msg::DriveTooSmall, 4551},
    {Msg::DriveTypeDiffers, 4552},
    {Msg::SectorCountDiffers, 4553},
    {Msg::ConfirmOverwrite, 4554},
};

constexpr auto kEntries = ComposeStringTable(kShared);

} // namespace

const CStringTable& SkerrowStringTable() {
    static const CStringTable table("Skerrow Wizard", kEntries);
    return table;
}
