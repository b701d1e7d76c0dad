// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The command-line help: the usage of every switch, the notes on drives, image
// kinds and the exit code, and the program's own options.
std::string CommandLineHelpText();
