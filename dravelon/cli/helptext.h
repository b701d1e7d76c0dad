// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

// The command-line help: the usage of every switch, the notes on drives, image
// kinds and the exit code, and the program's own options.
std::string CommandLineHelpText();

// One command-line operation: its name and its syntax.
struct CommandLineUsageRow {
    const char* label;
    const char* syntax;
};
// The operations in the order the help lists them, and the notes after them.
std::span<const CommandLineUsageRow> CommandLineUsage();
std::span<const char* const> CommandLineNotes();
