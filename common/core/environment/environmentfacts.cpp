// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/environment/environmentfacts.h"

#include "platform/environment.h"

EnvironmentFacts MakeEnvironmentFacts(std::uint32_t kernelMajor, std::uint32_t kernelMinor,
                                      const std::string& executablePath, const char* argv0) {
    EnvironmentFacts facts;
    facts.MajorVersion = kernelMajor;
    facts.MinorVersion = kernelMinor;
    // An empty path from the system falls back to argv0, and a null argv0 gives an empty path
    // instead of building a string from a null pointer.
    facts.ExecutablePath = !executablePath.empty() ? executablePath : std::string(argv0 ? argv0 : "");
    return facts;
}

// Only the kernel release and executable path are asked of the platform; the rest of the facts
// keep their defaults.
EnvironmentFacts GatherEnvironmentFacts(const char* argv0) {
    const platform::KernelVersion kernel = platform::RunningKernelVersion();
    return MakeEnvironmentFacts(kernel.major, kernel.minor, platform::ExecutablePath(), argv0);
}
