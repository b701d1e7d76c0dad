// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

File::~File() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

bool File::Fail() {
    m_error = errno;
    return false;
}

bool File::Open(const std::string& path, unsigned access, Disposition disposition, unsigned mode) {
    if (m_fd >= 0) {
        Close();
    }
    int flags = O_CLOEXEC;
    if ((access & ReadAccess) && (access & WriteAccess)) {
        flags |= O_RDWR;
    } else if (access & WriteAccess) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    switch (disposition) {
    case Disposition::OpenExisting:
        break;
    case Disposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case Disposition::OpenAlways:
        flags |= O_CREAT;
        break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return Fail();
    }
    m_fd = fd;
    m_error = 0;
    return true;
}

bool File::Close() {
    if (m_fd < 0) {
        return true;
    }
    int fd = std::exchange(m_fd, -1);
    // close() must not be retried on EINTR: the descriptor is released either way.
    if (::close(fd) != 0 && errno != EINTR) {
        return Fail();
    }
    return true;
}

std::int64_t File::Read(void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(m_fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail();
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool File::Write(const void* buffer, std::size_t size) {
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(m_fd, in + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail();
        }
        if (n == 0) {
            errno = EIO;
            return Fail();
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail();
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool File::WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) {
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(m_fd, in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail();
        }
        if (n == 0) {
            errno = EIO;
            return Fail();
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Seek(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
            errno = EINVAL;
        }
        return Fail();
    }
    return true;
}

bool File::SeekToEnd() {
    if (::lseek(m_fd, 0, SEEK_END) < 0) {
        return Fail();
    }
    return true;
}

std::int64_t File::Position() {
    off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0) {
        Fail();
        return -1;
    }
    return position;
}

std::int64_t File::Size() {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        Fail();
        return -1;
    }
    if (S_ISBLK(st.st_mode)) {
        // fstat reports no size for a block device; the device itself does.
        std::uint64_t bytes = 0;
        if (::ioctl(m_fd, BLKGETSIZE64, &bytes) != 0) {
            Fail();
            return -1;
        }
        return static_cast<std::int64_t>(bytes);
    }
    return st.st_size;
}

bool File::Truncate(std::uint64_t size) {
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? true : Fail();
}

bool File::Sync() {
    int rc;
    do {
        rc = ::fsync(m_fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? true : Fail();
}

void File::AdviseSequential() {
    if (m_fd >= 0) {
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

} // namespace platform
