// SPDX-License-Identifier: GPL-3.0-or-later
// The checks and questions before the drive operations (read, write, erase).
#include "core/ops/preparation.h"

#include "core/drive/diskdrive.h"
#include "core/drive/drivetext.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "core/settings/settings.h"
#include "platform/filesystem.h"

#include <cerrno>

namespace {

// Callers return false right after it, so each message shown this way ends the preparation.
void Tell(UserInterface& ui, const std::string& text) {
    // Refusals are plain message boxes, without an icon.
    ui.ShowMessage(text, MessageIcon::None);
}

// The folder of an absolute path: everything before its last "/".
std::string FolderOf(const std::string& path) {
    // Only '/' separates folders here: "/home/a.img" gives "/home", "/a.img" gives "/", and
    // "a.img" gives ".".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last question before a drive is overwritten, when the settings ask it.
bool ConfirmOverwrite(UserInterface& ui, const CSettings& settings, const CDiskDrive& drive) {
    // With ConfirmWrite at 0 the answer is Yes without asking; otherwise the drive is named with
    // the tags the settings choose.
    return settings.ConfirmWrite == 0 ||
           ui.AskYesNo(UiText(Msg::ConfirmOverwrite, DriveDisplayText(drive, settings.LogicalDrivesTags,
                                                                      settings.PhysicalDrivesTags)));
}

} // namespace

// A missing path passes at once; a folder or read-only file is refused with a message; an existing
// file passes only on a Yes when askBeforeReplacing is set.
bool CheckImageToCreate(UserInterface& ui, const std::string& path, bool askBeforeReplacing) {
    if (!platform::PathExists(path)) {
        return true;
    }
    // Tested before the read-only check, so a folder gets the not-a-file message.
    if (!platform::IsRegularFile(path)) {
        Tell(ui, UiText(Msg::NotAFile, path));
        return false;
    }
    if (platform::IsReadOnlyFile(path)) {
        Tell(ui, UiText(Msg::ReadOnlyFile, path));
        return false;
    }
    return !askBeforeReplacing || ui.AskYesNo(UiText(Msg::ReplaceFile, path));
}

bool PrepareReadDisk(UserInterface& ui, const CSettings& settings, const ReadDiskRequest& request,
                     CDiskDrive& drive, CImageFile& image) {
    if (!CheckImageToCreate(ui, request.path, request.askBeforeReplacing)) {
        return false;
    }
    // Name, description and compression go into the image object before the drive is read; no file
    // is created here.
    image.SetFileName(request.path);
    image.FileInfo().Description = request.description;
    image.SetCompressionMethod(static_cast<std::int32_t>(settings.CompressionMethod));
    // 0 reads every sector, 1 only the used ones: a whole-disc request always gives 0, otherwise
    // the read-disk setting decides.
    const std::uint32_t usedOnly = request.wholeDisc ? 0 : (settings.IgnoreUnusedSpaceReadDisk != 0 ? 1 : 0);
    drive.Info().IgnoreUnusedSpace = usedOnly;
    if (drive.Refresh() != 0) {
        Tell(ui, drive.Error().Text);
        return false;
    }
    DriveInfo& info = drive.Info();
    // Written again after Refresh, so the value used below is the chosen one, whatever Refresh did
    // to Info().
    info.IgnoreUnusedSpace = usedOnly;
    // A whole-disc read skips both emptiness checks and goes on even when no sectors or no used
    // sectors are reported.
    if (!request.wholeDisc) {
        if (info.SECTORSTOTAL == 0) {
            Tell(ui, UiText(Msg::NoSectors, drive.Name()));
            return false;
        }
        if (usedOnly != 0 && info.SECTORSUSED == 0) {
            Tell(ui, UiText(Msg::NoUsedSectors, drive.Name()));
            return false;
        }
    }
    // The uncompressed size, also for compressed files: how well they compress
    // is not known before.
    const std::uint64_t bytes = SectorsToProcess(info) * info.BYTESPERSEC;
    // Needed space is sectors to process times sector size: 2,000,000 sectors of 512 bytes need
    // 1,024,000,000 bytes.
    std::uint64_t freeBytes = 0;
    // A folder that cannot be asked (it does not exist, for one) is left to the
    // file's creation to report.
    if (platform::FreeBytesAvailable(FolderOf(platform::AbsolutePath(request.path)), freeBytes) == 0 &&
        freeBytes < bytes &&
        !ui.AskYesNo(UiText(Msg::NotEnoughFreeSpace, drive.Name(), info.Formatter.Size(bytes)))) {
        // Reached only on a No: with too little space the user can still go on by answering Yes.
        return false;
    }
    return true;
}

// Points the image's settings at `settingsFile` and reads it; a failed read shows the reader's
// error text.
bool LoadWizardSettings(UserInterface& ui, CImageFile& image, const std::string& settingsFile) {
    image.Settings().FilePath = settingsFile;
    CErrorInfo error;
    if (image.Settings().ReadSettingsFile(true, error) != 0) {
        Tell(ui, error.Text);
        return false;
    }
    return true;
}

// The file is opened only long enough to read its info, and closed again on success as on failure.
bool ReadImageToWrite(UserInterface& ui, const CSettings& settings, const std::string& path,
                      CImageFile& image) {
    image.SetFileName(path);
    if (image.OpenFile(platform::File::ReadAccess) != 0 || image.ReadInfo() != 0) {
        // Copied before CloseFile, so the text shown is the open or read error whatever CloseFile
        // does to image.Error().
        const std::string text = image.Error().Text;
        image.CloseFile();
        Tell(ui, text);
        return false;
    }
    // A failed close after a good read still refuses the image.
    if (image.CloseFile() != 0) {
        Tell(ui, image.Error().Text);
        return false;
    }
    DriveInfo& source = image.Info();
    // More uncompressed bytes than the used sectors hold means the file has the whole disk:
    // 1,474,560 bytes against 1,000 used sectors of 512 (512,000) counts as whole.
    const bool wholeDisk = image.FileInfo().UncompressedSize > source.SECTORSUSED * source.BYTESPERSEC;
    // Only a whole-disk image lets the write-disk setting choose; an image of used sectors only is
    // always written as used sectors (1).
    source.IgnoreUnusedSpace = wholeDisk ? (settings.IgnoreUnusedSpaceWriteDisk != 0 ? 1 : 0) : 1;
    return true;
}

bool PrepareWriteDisk(UserInterface& ui, const CSettings& settings, const CImageFile& image,
                      CDiskDrive& drive, bool confirm) {
    const DriveInfo& source = image.Info();
    const std::string& path = image.FileName();
    // The protect setting is passed on before Refresh, in the same order PrepareErase keeps.
    drive.SetProtect(settings.ProtectCDrive != 0);
    if (drive.Refresh() != 0) {
        Tell(ui, drive.Error().Text);
        return false;
    }
    const DriveInfo& target = drive.Info();
    // With the setting on, an image without used sectors is refused, named by its path.
    if (settings.IgnoreUnusedSpaceWriteDisk != 0 && source.SECTORSUSED == 0) {
        Tell(ui, UiText(Msg::NoUsedSectors, path));
        return false;
    }
    const std::uint64_t bytes = SectorsToProcess(source) * source.BYTESPERSEC;
    // 1,000 image sectors of 512 bytes fit a drive of 2,000 such sectors; 3,000 would not, unless
    // the target is a floppy.
    const std::uint64_t capacity = target.SECTORSTOTAL * target.BYTESPERSEC;
    // A floppy disk is formatted to the image's geometry: its present size
    // says nothing.
    if (bytes > capacity && !target.IsFloppy()) {
        Tell(ui, UiText(Msg::DriveTooSmall, target.Formatter.Size(capacity), source.Formatter.Size(bytes)));
        return false;
    }
    // Each mismatch question is asked only when its setting is on; a No ends the preparation, a
    // Yes goes on to the next check.
    if (settings.WarnDriveType != 0 && source.DRIVETYPE != target.DRIVETYPE &&
        !ui.AskYesNo(UiText(Msg::DriveTypeDiffers, source.DRIVETYPE, target.DRIVETYPE))) {
        return false;
    }
    if (settings.WarnSectors != 0 && source.SECTORSTOTAL != target.SECTORSTOTAL &&
        !ui.AskYesNo(UiText(Msg::SectorCountDiffers, CValueFormatter::Grouped(source.SECTORSTOTAL),
                            CValueFormatter::Grouped(target.SECTORSTOTAL)))) {
        return false;
    }
    // With `confirm` false the final question is skipped whatever ConfirmWrite says.
    return !confirm || ConfirmOverwrite(ui, settings, drive);
}

// Same order as PrepareWriteDisk: protection, Refresh, then the checks, the overwrite question
// last.
bool PrepareErase(UserInterface& ui, const CSettings& settings, CDiskDrive& drive, bool confirm) {
    drive.SetProtect(settings.ProtectCDrive != 0);
    if (drive.Refresh() != 0) {
        Tell(ui, drive.Error().Text);
        return false;
    }
    // An erase leaves no sector out.
    drive.Info().IgnoreUnusedSpace = 0;
    // A drive reporting no sectors has nothing to erase and is refused.
    if (drive.Info().SECTORSTOTAL == 0) {
        Tell(ui, UiText(Msg::NoSectors, drive.Name()));
        return false;
    }
    return !confirm || ConfirmOverwrite(ui, settings, drive);
}

// Removes the half-written image; a file already gone (ENOENT) is no error, any other failure is
// shown with its code.
void DeleteUnfinishedImage(UserInterface& ui, const CImageFile& image) {
    const int error = platform::RemoveFile(image.FileName());
    if (error != 0 && error != ENOENT) {
        CErrorInfo failure;
        // The error code and the file name both go into the message text.
        failure.SetError(static_cast<std::uint32_t>(error), Msg::DeleteFailed, image.FileName());
        Tell(ui, failure.Text);
    }
}
