// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operationcode.h"

#include <functional>
#include <optional>
#include <string>

class CDiskDrive;
class CImageFile;
class CSettings;
class Operation;
class UserInterface;
struct OperationOptions;

// The main window's Read Disk and Write Disk once the window has done its own
// steps (the file name chosen, the history saved, the drive copied): the
// checks and questions, the operation run through `run` (which shows the
// progress dialog), and what comes after. This is the one place where the
// window meets the operations.
class CDiskActions {
public:
    // Runs an operation to its end and tells how it ended.
    using RunOperation = std::function<OperationResult(Operation&, const OperationOptions&)>;
    // Asks for the wizard settings file a self-extracting image embeds; none
    // when the user cancelled.
    using ChooseSettingsFile = std::function<std::optional<std::string>()>;

    CDiskActions(UserInterface& ui, const CSettings& settings, RunOperation run);

    // Reads `drive` into a new image file at `path`: asks before replacing a
    // file, refuses a drive without (used) sectors, asks when the free space
    // may not hold the image, asks for the settings file of a self-extracting
    // image; removes the file when the operation does not complete, and lists
    // the bad sectors after one that did. No value when it was refused or
    // answered No (nothing was created).
    std::optional<OperationResult> ReadDisk(CDiskDrive& drive, const std::string& path,
                                            const std::string& description, CImageFile& image,
                                            const ChooseSettingsFile& chooseSettingsFile);

    // Writes the image file at `path` to `drive` after the size check and the
    // questions the settings ask. No value when it was refused or answered No
    // (nothing was written).
    std::optional<OperationResult> WriteDisk(const std::string& path, CDiskDrive& drive, CImageFile& image);

private:
    UserInterface& m_ui;
    const CSettings& m_settings;
    RunOperation m_run;
};
