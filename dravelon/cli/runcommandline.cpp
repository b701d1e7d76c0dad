// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/runcommandline.h"

#include "dravelon/cli/commandlineoperations.h"
#include "dravelon/cli/commandlineprocessor.h"
#include "dravelon/cli/systemdrivecatalog.h"
#include "term/terminaluserinterface.h"

// Builds a terminal interface on the standard streams and hands off to the overload below, so both
// entry points share one setup.
int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                   platform::DeviceSystem& devices) {
    TerminalUserInterface ui(TerminalStreams::Standard());
    return RunCommandLine(arguments, settings, devices, ui);
}

// The catalog, then the operations over it, then the processor over the operations are built on
// the stack in that order. Each holds references to the ones before it, and all of them live until
// Run returns.
int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                   platform::DeviceSystem& devices, UserInterface& ui) {
    SystemDriveCatalog drives(settings, devices);
    CommandLineOperations operations(ui, drives, settings);
    CommandLineProcessor processor(ui, operations);
    return processor.Run(arguments);
}
