// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset(other.Release());
    }
    return *this;
}

int UniqueFd::Release() noexcept {
    return std::exchange(m_fd, -1);
}

void UniqueFd::Reset(int fd) noexcept {
    const int old = std::exchange(m_fd, fd);
    if (old >= 0 && old != fd) {
        ::close(old);
    }
}

int UniqueFd::Close() noexcept {
    const int fd = Release();
    if (fd < 0) {
        return 0;
    }
    // close() is never retried: on EINTR the descriptor is released all the
    // same, and a second close could hit a descriptor another thread just got.
    if (::close(fd) != 0 && errno != EINTR) {
        return errno;
    }
    return 0;
}

int OpenRetrying(const std::string& path, int flags, UniqueFd& fd, mode_t mode) {
    int opened;
    do {
        opened = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        const int error = errno;
        fd.Reset();
        return error;
    }
    fd.Reset(opened);
    return 0;
}

} // namespace platform
