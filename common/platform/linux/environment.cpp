// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/environment.h"

#include <cerrno>
#include <charconv>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string ExecutablePath() {
    // readlink does not say whether it cut the path: grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // A result that fills the whole buffer may have been cut, so only a shorter one is
        // trusted. Otherwise the buffer doubles: 256, 512, 1024, and so on.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        // Growth stops at 1 MiB, and the path is then reported as unknown (empty).
        if (buffer.size() >= (1u << 20)) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

KernelVersion ParseKernelRelease(const std::string& release) {
    KernelVersion version;
    const char* p = release.data();
    const char* end = p + release.size();
    auto major = std::from_chars(p, end, version.major);
    // from_chars reads digits only. For "6.1.0-13-amd64" major stops at '.' with 6. A text with no
    // digits, no dot after the major (such as "6"), or a value beyond uint32 gives zeros.
    if (major.ec != std::errc() || major.ptr == end || *major.ptr != '.') {
        return {};
    }
    // Minor reads "1" and stops at the next '.'; anything after it is ignored.
    auto minor = std::from_chars(major.ptr + 1, end, version.minor);
    if (minor.ec != std::errc()) {
        return {};
    }
    return version;
}

KernelVersion RunningKernelVersion() {
    utsname name{};
    if (::uname(&name) != 0) {
        return {};
    }
    return ParseKernelRelease(name.release);
}

} // namespace platform
