// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of /proc/self/mountinfo: which device is mounted where.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;       // the folder of the file system that is mounted
    std::string mountPoint; // with the kernel's octal escapes (\040 for a blank) decoded
    std::string fileSystem;
    std::string source;
};

// Parses the text of a mountinfo file; lines that do not have its form are left out.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount table of this process; empty when it cannot be read.
std::vector<MountEntry> ReadMountInfo();

} // namespace platform
