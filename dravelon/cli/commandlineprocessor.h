// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class OperationHandlers;
class UserInterface;
struct CommandLine;
struct DriveArgument;

// Runs one command-line operation and gives the process's exit code: 1 when
// the operation completed, 0 otherwise (help shown, a refusal, a No, a
// failure, a cancellation). The help and every refusal are shown through the
// user interface.
class CommandLineProcessor {
public:
    CommandLineProcessor(UserInterface& ui, OperationHandlers& handlers);

    // `arguments` without the program name.
    int Run(const std::vector<std::string>& arguments);

    static constexpr int kExitCompleted = 1;
    static constexpr int kExitNotCompleted = 0;

private:
    bool Dispatch(const CommandLine& line);
    // Reads a drive argument; shows why it names no drive and returns false.
    bool ParseDrive(const std::string& text, DriveArgument& drive);

    UserInterface& m_ui;
    OperationHandlers& m_handlers;
};
