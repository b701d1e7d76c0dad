// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tasks/taskfrontend.h"
#include "dravelon/cli/operationhandlers.h"

#include <iostream>

class CSettings;
class DriveCatalog;
class UserInterface;

// The six command-line operations, each run as its task with the command
// line's choices: an existing output file is replaced without asking, a disk is
// written or erased without the overwrite question, and the operation waits on
// the terminal. A drive argument is looked up when the task asks for its drive.
// The verdict of a check also goes to `results` (standard output) as one line,
// "OK <file>" or "CORRUPT <file>", for scripts: the exit code is 1 for both.
class CommandLineOperations final : public OperationHandlers {
public:
    CommandLineOperations(UserInterface& ui, DriveCatalog& drives, const CSettings& settings,
                          std::ostream& results = std::cout);

    bool ConvertImage(const std::string& input, const std::string& output,
                      const std::optional<std::string>& settingsFile) override;
    bool ReadDisk(const DriveArgument& drive, const std::string& output, const std::string& description,
                  const std::optional<std::string>& settingsFile) override;
    bool WriteDisk(const std::string& input, const DriveArgument& drive, std::optional<bool> verify) override;
    bool CheckImage(const std::string& input) override;
    bool ChangeDescription(const std::string& input, const std::string& description) override;
    bool EraseDisk(const DriveArgument& drive) override;

private:
    // The drive `argument` names; tells the user when there is none.
    DriveSource Find(const DriveArgument& argument);

    UserInterface& m_ui;
    DriveCatalog& m_drives;
    std::ostream& m_results;
    TaskFrontEnd m_frontEnd;
};
