// SPDX-License-Identifier: GPL-3.0-or-later
// The string table of the stub Skerrow. It numbers the shared messages its own
// way and words a few of them differently from the main program; the other texts
// come from the message list. Numbers from 4000 on are texts that have no
// established number.
#include "core/errors/stringtablebuilder.h"

namespace {

// Each entry ties a shared message to the number it has in this stub; an entry with a third field
// carries the wording this stub uses instead of the shared one, which here is 104, 151, 154 and
// 162. The list is grouped by topic, not sorted by number: 4580 to 4590 sit between 114 and 115.
// Numbers skipped between entries, such as 118 or 4011, are not used here. Across this list and
// kOwn each number appears once, so a new entry needs a number that neither list holds yet. The %s
// in the replacement texts is filled by whatever the caller passes.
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
    {Msg::UnknownImageKind, 4007},
    {Msg::InvalidLayout, 4008},
    {Msg::NotAnImage, 4009},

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

    // Preparing the write operation (the stub's wizard asks these too).
    {Msg::DriveTooSmall, 4551},
    {Msg::DriveTypeDiffers, 4552},
    {Msg::SectorCountDiffers, 4553},
    {Msg::ConfirmOverwrite, 4554},
};

// Texts that only this stub has, each a number and its wording. The post actions come in pairs:
// the odd number ends with a yes-or-no question, and the even number after it only states the
// need. The placeholders must match what the callers pass: 4612 and 4613 take a whole number for
// %d, the other placeholders take texts for %s, and 4603 and 4618 take two texts each, in order.
// 4607 is not used. 4708 builds a label from a text given at run time, followed by three dots.
constexpr OwnMessage kOwn[] = {
    // Post actions.
    {207, "The system needs to be restarted for the changes to take effect.\nDo you want to restart?"},
    {208, "The system needs to be restarted for the changes to take effect."},
    {209, "You need to log off for the changes to take effect.\nDo you want to log off?"},
    {210, "You need to log off for the changes to take effect."},
    {211, "The system needs to power off for the changes to take effect.\nDo you want to power off?"},
    {212, "The system needs to power off for the changes to take effect."},

    // The stub's start-up and wizard.
    {4600, "%s is the Skerrow wizard alone. It runs only as the front of a self-extracting image file, which "
           "Dravelon makes from a disk or an image file."},
    {4601, "%s is not a self-extracting image file: it carries no wizard settings."},
    {4602, "The application is not designed to run on this operating system."},
    {4603, "%s holds an image of %s. The wizard has no window yet."},
    {4604, "This will exit the Skerrow. Do you want to continue?"},
    {4605, "%s was successfully created."},
    {4606, "There is no disk drive to write the image file to."},
    {4608, "The system could not be restarted: %s"},
    {4609, "The session could not be ended: %s"},
    {4610, "The system could not be powered off: %s"},
    {4611, "Disk drives:"},
    {4612, "Your choice (1-%d):"},
    {4613, "Please enter a number from 1 to %d."},
    {4614, "Writing to disks needs administrator rights, and the wizard could not ask for them: %s\n\nIt "
           "goes on without them and lists only the disks you may write to."},
    {4615, "pkexec is not installed."},
    {4616, "the session has no X display on which the administrator's window could be shown."},
    {4617, "The wizard did not get administrator rights: they were refused, or pkexec could not ask for "
           "them. It cannot write this image without them."},
    {4618, "%s could not be started: %s"},
    {4619, "There are no updates available!"},
    {4620, "Failed to query status code for http request."},
    {4621, "The update information at %s names no latest version."},
    {4622, "The server answered with status %d."},
    {4623, "%s is not a web address the wizard can ask for updates."},

    // Labels of the wizard's controls.
    {4700, "< &Back"},
    {4701, "&Next >"},
    {4702, "&Cancel"},
    {4703, "C&reate"},
    {4704, "&Preview"},
    {4705, "I &accept the terms in the license agreement"},
    {4706, "I &do not accept the terms in the license agreement"},
    {4707, "Connect to server and check for updates"},
    {4708, "&%s..."},
    {4709, "OK"},
    {4710, "&Yes"},
    {4711, "&No"},
    {4712, "&Refresh the drive list"},
    {4713, "Status"},
    {4714, "Action:"},
    {4715, "Completed:"},
    {4716, "Speed:"},
    {4717, "Time:"},
    {4718, "Menu"},
    {4719, "Update Available"},
    {4720, "Information"},
    {4721, "Download New Version"},
};

// A constexpr variable, so both lists are combined during compilation and nothing is done for them
// at start-up. It sits in the unnamed namespace, so only SkerrowStringTable below reaches it.
// kShared is passed first and kOwn second.
constexpr auto kEntries = ComposeStringTable(kShared, kOwn);

} // namespace

// Every caller gets the same table object, and the reference stays valid until the program ends
// because the object is a function-local static.
const CStringTable& SkerrowStringTable() {
    // Built on the first call only, from the compiled entries and the name "Skerrow Wizard"; C++
    // runs this construction once even when several threads make the first call together.
    static const CStringTable table("Skerrow Wizard", kEntries);
    return table;
}
