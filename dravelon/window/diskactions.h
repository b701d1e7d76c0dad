// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "core/ops/operationcode.h"
#include "core/tasks/operationrun.h"
#include "core/tasks/taskoutcome.h"

#include <functional>
#include <optional>
#include <string>

class CSettings;
class UserInterface;

// The main window's Read Disk and Write Disk once the window has done its own
// steps (the file name chosen, the history saved, the drive picked): the tasks
// run with the window's user interface, its settings and `run` (which shows
// the progress dialog). This is the one place where the window meets the
// operations.
class CDiskActions {
public:
    // Asks for the wizard settings file a self-extracting image embeds; none
    // when the user cancelled.
    using ChooseSettingsFile = std::function<std::optional<std::string>()>;

    CDiskActions(UserInterface& ui, const CSettings& settings, OperationRun run);

    // Reads `drive` into a new image file at `path`, asking before a file is
    // replaced. No value when it was refused or answered No (nothing was
    // created).
    std::optional<OperationResult> ReadDisk(const CDiskDrive& drive, const std::string& path,
                                            const std::string& description,
                                            const ChooseSettingsFile& chooseSettingsFile);

    // Writes the image file at `path` to `drive`, asking before the drive is
    // overwritten when the settings say so. No value when it was refused or
    // answered No (nothing was written).
    std::optional<OperationResult> WriteDisk(const std::string& path, const CDiskDrive& drive);

    // Converts the image file at `source` into a new one at `destination`,
    // asking before a file is replaced; a self-extracting
    // destination embeds the wizard settings file `settingsFile`.
    TaskOutcome Convert(const std::string& source, const std::string& destination,
                        const std::optional<std::string>& settingsFile);
    // Checks the image file at `path` against its checksum; the verdict is told.
    TaskOutcome Check(const std::string& path);
    // Replaces the description of the image file at `path` with what `edit`
    // returns when shown the current one (nothing: cancelled, unchanged).
    using EditDescription = std::function<std::optional<std::string>(const std::string& current)>;
    TaskOutcome Describe(const std::string& path, const EditDescription& edit);
    // Erases `drive`: one pass of zeros, or the four passes of the secure erase.
    TaskOutcome Erase(const CDiskDrive& drive, bool secure);
    // The CD/DVD drives to save; false (the user told) when there are none.
    bool FindCdDvdDrives(platform::DeviceSystem& system, DriveList& drives);
    // Saves the disc in `drive` into the ISO file at `path`.
    TaskOutcome SaveIso(const CDiskDrive& drive, const std::string& path);

private:
    UserInterface& m_ui;
    const CSettings& m_settings;
    OperationRun m_run;
};
