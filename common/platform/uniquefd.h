// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// The one owner of a file descriptor: closes it when it goes, passes it on when
// moved, never copies it. -1 is "no descriptor".
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const noexcept { return m_fd; }
    bool Valid() const noexcept { return m_fd >= 0; }
    // Gives the descriptor up without closing it; the caller owns it then.
    int Release() noexcept;
    // Closes the descriptor held (a failure cannot be reported) and takes `fd`.
    void Reset(int fd = -1) noexcept;
    // Closes the descriptor held: 0, or the errno value of a failure. The
    // descriptor is gone either way; closing nothing succeeds.
    int Close() noexcept;

private:
    int m_fd = -1;
};

// Opens `path` with `flags` (O_CLOEXEC is added), retrying when a signal breaks
// the wait: 0, or the errno value of the failure (then `fd` holds nothing).
int OpenRetrying(const std::string& path, int flags, UniqueFd& fd, mode_t mode = 0);

} // namespace platform
