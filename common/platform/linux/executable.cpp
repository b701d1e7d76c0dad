// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/executable.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The process's umask, read without changing it (umask() would have to set a
// value, which races with other threads creating files).
mode_t CurrentUmask() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

} // namespace

bool AddExecutePermission(File& file, int& error) {
    error = 0;
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0) {
        error = errno;
        return false;
    }
    const mode_t execute = 0111 & ~CurrentUmask();
    if (::fchmod(file.Descriptor(), (st.st_mode & 07777) | execute) != 0) {
        error = errno;
        return false;
    }
    return true;
}

} // namespace platform
