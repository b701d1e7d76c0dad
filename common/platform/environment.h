// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The full path of the running executable, read from /proc/self/exe; empty when
// the system does not tell.
std::string ExecutablePath();

// The release of the running kernel ("6.1.0-13-amd64" gives 6 and 1); zeros
// when it cannot be read.
struct KernelVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};
KernelVersion RunningKernelVersion();

// Parses the leading "major.minor" of a kernel release text.
KernelVersion ParseKernelRelease(const std::string& release);

} // namespace platform
