// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/cli/operationhandlers.h"

class CDiskDrive;
class CSettings;
class DriveCatalog;
class UserInterface;

// The six command-line operations: each prepares its objects with the checks
// and questions of the command line (an existing output file is replaced
// without asking, a disk is written or erased without the overwrite question),
// runs the operation, and cleans up after it: an image file that was being
// created is removed when the operation did not complete.
class CommandLineOperations final : public OperationHandlers {
public:
    CommandLineOperations(UserInterface& ui, DriveCatalog& drives, const CSettings& settings);

    bool ConvertImage(const std::string& input, const std::string& output,
                      const std::optional<std::string>& settingsFile) override;
    bool ReadDisk(const DriveArgument& drive, const std::string& output, const std::string& description,
                  const std::optional<std::string>& settingsFile) override;
    bool WriteDisk(const std::string& input, const DriveArgument& drive) override;
    bool CheckImage(const std::string& input) override;
    bool ChangeDescription(const std::string& input, const std::string& description) override;
    bool EraseDisk(const DriveArgument& drive) override;

private:
    bool FindDrive(const DriveArgument& argument, CDiskDrive& drive);

    UserInterface& m_ui;
    DriveCatalog& m_drives;
    const CSettings& m_settings;
};
