// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/cli/operationhandlers.h"

class UserInterface;

// PLACEHOLDER until the imaging operations exist: every operation says that
// it is not available yet and reports "not completed" (exit code 0). Nothing
// is read, written or checked.
class PendingOperationHandlers final : public OperationHandlers {
public:
    explicit PendingOperationHandlers(UserInterface& ui) : m_ui(ui) {}

    bool ConvertImage(const std::string& input, const std::string& output,
                      const std::optional<std::string>& settingsFile) override;
    bool ReadDisk(const DriveArgument& drive, const std::string& output, const std::string& description,
                  const std::optional<std::string>& settingsFile) override;
    bool WriteDisk(const std::string& input, const DriveArgument& drive) override;
    bool CheckImage(const std::string& input) override;
    bool ChangeDescription(const std::string& input, const std::string& description) override;
    bool EraseDisk(const DriveArgument& drive) override;

private:
    bool NotAvailable(const char* switchText);

    UserInterface& m_ui;
};
