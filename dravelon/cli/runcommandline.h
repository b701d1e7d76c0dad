// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class CSettings;

// Runs a command-line operation on the terminal front end and returns the
// process's exit code. `arguments` without the program name.
int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings);
