// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/runcommandline.h"

#include "dravelon/cli/commandlineprocessor.h"
#include "dravelon/cli/pendinghandlers.h"
#include "term/terminaluserinterface.h"

int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings) {
    // Until the window exists every command line talks on the terminal; then a
    // command line started without a terminal and with a display gets dialogs.
    (void)settings; // read by the operations once they exist
    TerminalUserInterface ui(TerminalStreams::Standard());
    PendingOperationHandlers handlers(ui);
    CommandLineProcessor processor(ui, handlers);
    return processor.Run(arguments);
}
