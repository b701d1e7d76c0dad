// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class CSettings;

namespace platform {
class DeviceSystem;
} // namespace platform

// The main program keeps one window per user session under this name.
inline constexpr const char* kInstanceName = "QR";

// A command line (its first argument a switch): waits while another start of
// the program is under way or another command line runs; while a window of
// the program is open, brings it to the front and ends with 0 without running
// anything; otherwise runs the operation, on the terminal when there is one
// (or no display), else with the program's dialogs. Returns the exit code.
int StartCommandLine(int argc, char** argv, const std::vector<std::string>& arguments, CSettings& settings,
                     platform::DeviceSystem& devices);

// The window: the first start of this version tells a user without access to
// the disk devices how to get it; a window already open is brought to the
// front and gets the path (the first argument), and this start ends with 0;
// otherwise the settings are loaded and the window is shown, with a single
// path argument shown in its Write panel. Without a display it says so on
// standard error and returns 1. Returns the exit code.
int StartWindow(int argc, char** argv, const std::vector<std::string>& arguments, CSettings& settings,
                platform::DeviceSystem& devices);
