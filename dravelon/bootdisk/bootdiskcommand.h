// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class CSettings;
class UserInterface;
namespace platform {
class DeviceSystem;
}

// "dravelon --boot-disk DEVICE --files FOLDER [--size MIB] [--fat 12|16|32]
// [--yes] [--any-bus]": the boot disk wizard's steps with the arguments in
// place of its pages. Returns the exit code: 1 when the disk was made, 0
// otherwise (wrong arguments, a refusal, a No, a failure), every reason shown
// through `ui`.
int RunBootDiskCommand(const std::vector<std::string>& arguments, const CSettings& settings,
                       UserInterface& ui, platform::DeviceSystem& system);

// The same on the terminal.
int RunBootDiskCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                           platform::DeviceSystem& system);
