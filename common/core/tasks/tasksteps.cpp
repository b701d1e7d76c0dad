// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/tasksteps.h"

#include "core/drive/diskdrive.h"
#include "core/drive/drivetext.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "core/settings/settings.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <cerrno>

// Shared steps that tasks run before an operation. Each step reports a refusal through TellUser's
// plain message box. CheckImageToCreate, LoadWizardSettings and OpenContainer decide whether a
// task goes on. ReadSourceImage builds on OpenContainer. BadSectorsOf turns a finished image's
// marker sectors into the list a task shows afterwards.
void TellUser(UserInterface& ui, const std::string& text) {
    ui.ShowMessage(text, MessageIcon::None);
}

bool CheckImageToCreate(UserInterface& ui, const std::string& path, bool askBeforeReplacing) {
    // With nothing at the path there is nothing to refuse or replace.
    if (!platform::PathExists(path)) {
        return true;
    }
    // This test comes before the read-only test, so a device or folder gets the not-a-file
    // message.
    if (!platform::IsRegularFile(path)) {
        TellUser(ui, UiText(Msg::NotAFile, path));
        return false;
    }
    if (platform::IsReadOnlyFile(path)) {
        TellUser(ui, UiText(Msg::ReadOnlyFile, path));
        return false;
    }
    // The question comes only after the refusals, so the user is never asked about a path that
    // would be refused anyway.
    return !askBeforeReplacing || ui.AskYesNo(UiText(Msg::ReplaceFile, path));
}

bool LoadWizardSettings(UserInterface& ui, CImageFile& image, const std::string& settingsFile) {
    // The path is set on the settings object first, because ReadSettingsFile is not given it as an
    // argument.
    image.Settings().FilePath = settingsFile;
    CErrorInfo error;
    if (image.Settings().ReadSettingsFile(true, error) != 0) {
        TellUser(ui, error.Text);
        return false;
    }
    return true;
}

bool OpenContainer(UserInterface& ui, const std::string& path, unsigned access, CImageFile& image) {
    image.SetFileName(path);
    // The kind follows from the name just set, so a raw file is refused without being opened.
    if (image.Kind() == kImageRaw) {
        TellUser(ui, UiText(Msg::OnlyContainerFiles));
        return false;
    }
    if (image.OpenFile(access) != 0 || image.ReadInfo() != 0) {
        // The text is taken before CloseFile, so the message shown is the one from the failed open
        // or read.
        const std::string text = image.Error().Text;
        image.CloseFile();
        TellUser(ui, text);
        return false;
    }
    return true;
}

bool ReadSourceImage(UserInterface& ui, const std::string& path, CImageFile& image) {
    if (!OpenContainer(ui, path, platform::File::ReadAccess, image)) {
        return false;
    }
    if (image.CloseFile() != 0) {
        TellUser(ui, image.Error().Text);
        return false;
    }
    // Exactly the sectors the data region holds: the used ones when it holds no
    // more than those.
    DriveInfo& info = image.Info();
    // For example, 1000 used sectors of 512 bytes make 512000 bytes: an UncompressedSize of 512000
    // or less sets the flag, while 512001 clears it.
    info.IgnoreUnusedSpace = image.FileInfo().UncompressedSize <= info.SECTORSUSED * info.BYTESPERSEC ? 1 : 0;
    return true;
}

bool ConfirmOverwrite(UserInterface& ui, const CSettings& settings, const CDiskDrive& drive) {
    // With ConfirmWrite off, no question is asked and the overwrite goes ahead.
    return settings.ConfirmWrite == 0 ||
           ui.AskYesNo(UiText(Msg::ConfirmOverwrite, DriveDisplayText(drive, settings.LogicalDrivesTags,
                                                                      settings.PhysicalDrivesTags)));
}

BadSectorList BadSectorsOf(const CImageFile& image) {
    const DriveInfo& info = image.Info();
    // The sector total comes from SectorsToProcess, so it follows the image's used-sectors-only
    // flag.
    return BadSectorList(image.BadSectors(), info.BYTESPERSEC, SectorsToProcess(info), info.Formatter);
}
