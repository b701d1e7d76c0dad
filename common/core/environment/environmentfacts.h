// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Facts about the system and the running program, gathered once at start-up
// and never changed afterwards.
struct EnvironmentFacts {
    // The behaviour of the NT family applies throughout.
    std::uint32_t IsNt = 1;
    // The running kernel's release ("6.1" gives 6 and 1).
    std::uint32_t MajorVersion = 0;
    std::uint32_t MinorVersion = 0;
    // The operating-system class of the wizard settings' "do not allow to
    // execute on" bits. No class names a Linux system, so this is always 0 and
    // no setting ever refuses to run here.
    std::uint32_t OsClass = 0;
    // 1 when the program can test for a network connection (it always can).
    std::uint32_t ConnectionTest = 1;
    // Full path of the running executable.
    std::string ExecutablePath;
};

// The facts of this process. `argv0` stands in for the executable path when the
// system does not tell it.
EnvironmentFacts GatherEnvironmentFacts(const char* argv0);

// The same from given system answers (an empty path when the system did not
// tell it).
EnvironmentFacts MakeEnvironmentFacts(std::uint32_t kernelMajor, std::uint32_t kernelMinor,
                                      const std::string& executablePath, const char* argv0);
