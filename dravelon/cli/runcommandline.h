// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class CSettings;
namespace platform {
class DeviceSystem;
}
class UserInterface;

// Runs a command-line operation on the terminal front end, with the drives of
// `devices`, and returns the process's exit code. `arguments` without the
// program name.
int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                   platform::DeviceSystem& devices);
// The same on another front end (the dialogs, for a command line started from
// the desktop).
int RunCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                   platform::DeviceSystem& devices, UserInterface& ui);
