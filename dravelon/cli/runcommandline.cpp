// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/runcommandline.h"

#include "dravelon/cli/commandlineoperations.h"
#include "dravelon/cli/commandlineprocessor.h"
#include "dravelon/cli/systemdrivecatalog.h"
#include "term/terminaluserinterface.h"

int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                   platform::DeviceSystem& devices) {
    // Until the window exists every command line talks on the terminal; then a
    // command line started without a terminal and with a display gets dialogs.
    TerminalUserInterface ui(TerminalStreams::Standard());
    SystemDriveCatalog drives(settings, devices);
    CommandLineOperations operations(ui, drives, settings);
    CommandLineProcessor processor(ui, operations);
    return processor.Run(arguments);
}
