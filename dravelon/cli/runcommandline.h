// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class CSettings;
namespace platform {
class DeviceSystem;
}

// Runs a command-line operation on the terminal front end, with the drives of
// `devices`, and returns the process's exit code. `arguments` without the
// program name.
int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                   platform::DeviceSystem& devices);
