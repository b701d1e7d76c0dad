// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/pendinghandlers.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "dravelon/cli/climessages.h"

// Shows the not-available message for the switch as an error and returns false, which the
// processor turns into exit code 0.
bool PendingOperationHandlers::NotAvailable(const char* switchText) {
    m_ui.ShowMessage(UiTextNumber(kMsgNotAvailableYet, switchText), MessageIcon::Error);
    return false;
}

// The parameters are left unnamed because nothing is done with them; each operation passes only
// its own switch text.
bool PendingOperationHandlers::ConvertImage(const std::string&, const std::string&,
                                            const std::optional<std::string>&) {
    return NotAvailable("/ftf");
}

bool PendingOperationHandlers::ReadDisk(const DriveArgument&, const std::string&, const std::string&,
                                        const std::optional<std::string>&) {
    return NotAvailable("/dtf");
}

bool PendingOperationHandlers::WriteDisk(const std::string&, const DriveArgument&) {
    return NotAvailable("/ftd");
}

bool PendingOperationHandlers::CheckImage(const std::string&) {
    return NotAvailable("/cfi");
}

bool PendingOperationHandlers::ChangeDescription(const std::string&, const std::string&) {
    return NotAvailable("/cfd");
}

bool PendingOperationHandlers::EraseDisk(const DriveArgument&) {
    return NotAvailable("/eds");
}
