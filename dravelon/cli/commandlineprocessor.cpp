// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/commandlineprocessor.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "dravelon/cli/climessages.h"
#include "dravelon/cli/commandline.h"
#include "dravelon/cli/driveargument.h"
#include "dravelon/cli/helptext.h"
#include "dravelon/cli/operationhandlers.h"

CommandLineProcessor::CommandLineProcessor(UserInterface& ui, OperationHandlers& handlers)
    : m_ui(ui), m_handlers(handlers) {}

// A line ParseCommandLine rejects gets the whole help text, shown as information, and exit code 0.
// Otherwise the operation's boolean maps to 1 (completed) or 0.
int CommandLineProcessor::Run(const std::vector<std::string>& arguments) {
    const std::optional<CommandLine> line = ParseCommandLine(arguments);
    if (!line) {
        m_ui.ShowMessage(CommandLineHelpText(), MessageIcon::Information);
        return kExitNotCompleted;
    }
    return Dispatch(*line) ? kExitCompleted : kExitNotCompleted;
}

// `drive` is assigned only on success, so on false it keeps what it held. The error message quotes
// the text exactly as typed.
bool CommandLineProcessor::ParseDrive(const std::string& text, DriveArgument& drive) {
    std::optional<DriveArgument> parsed = ParseDriveArgument(text);
    if (!parsed) {
        m_ui.ShowMessage(UiTextNumber(kMsgNotADrive, text), MessageIcon::Error);
        return false;
    }
    drive = std::move(*parsed);
    return true;
}

// `drive` is declared before the switch because a case label may not jump past an initialised
// declaration in the same scope; the three drive cases share it.
bool CommandLineProcessor::Dispatch(const CommandLine& line) {
    DriveArgument drive;
    switch (line.operation) {
    case CommandOperation::ConvertImage:
        return m_handlers.ConvertImage(line.input, line.output, line.settingsFile);
    case CommandOperation::ReadDisk:
        // "/dtf" reads from the drive, so its drive comes from the input; "/ftd" and "/eds" take
        // theirs from the output. With &&, a text that names no drive returns false before any
        // handler is called.
        return ParseDrive(line.input, drive) &&
               m_handlers.ReadDisk(drive, line.output, line.description.value_or(std::string()),
                                   line.settingsFile);
    case CommandOperation::WriteDisk:
        return ParseDrive(line.output, drive) && m_handlers.WriteDisk(line.input, drive, line.verify);
    case CommandOperation::CheckImage:
        return m_handlers.CheckImage(line.input);
    case CommandOperation::ChangeDescription:
        return m_handlers.ChangeDescription(line.input, line.description.value_or(std::string()));
    case CommandOperation::EraseDisk:
        return ParseDrive(line.output, drive) && m_handlers.EraseDisk(drive);
    }
    // Reached only for a value outside the listed enumerators, which counts as not completed.
    return false;
}
