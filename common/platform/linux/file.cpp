// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include "platform/linux/fulltransfer.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool File::Fail() {
    return Fail(errno);
}

bool File::Fail(int error) {
    m_error = error;
    return false;
}

bool File::Open(const std::string& path, unsigned access, Disposition disposition, unsigned mode) {
    // Reopening closes the old descriptor first and ignores its close error.
    if (m_fd.Valid()) {
        Close();
    }
    int flags = 0;
    // Both bits give O_RDWR and WriteAccess alone gives O_WRONLY. Anything else, including 0,
    // opens read-only.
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
    // mode only matters when O_CREAT is set, and the kernel takes the umask off it.
    if (int error = OpenRetrying(path, flags, m_fd, static_cast<mode_t>(mode)); error != 0) {
        return Fail(error);
    }
    // A successful open clears the error left by an earlier call.
    m_error = 0;
    return true;
}

bool File::Close() {
    if (int error = m_fd.Close(); error != 0) {
        return Fail(error);
    }
    return true;
}

std::int64_t File::Read(void* buffer, std::size_t size) {
    const TransferResult result = ReadFully(m_fd.Get(), buffer, size);
    // An error discards any bytes already moved: the caller gets -1, not the partial count.
    if (result.error != 0) {
        Fail(result.error);
        return -1;
    }
    return static_cast<std::int64_t>(result.done);
}

bool File::Write(const void* buffer, std::size_t size) {
    const TransferResult result = WriteFully(m_fd.Get(), buffer, size);
    if (result.error != 0) {
        return Fail(result.error);
    }
    // A file that takes nothing more without saying why.
    return result.done == size ? true : Fail(EIO);
}

std::int64_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    const TransferResult result = ReadFullyAt(m_fd.Get(), offset, buffer, size);
    if (result.error != 0) {
        Fail(result.error);
        return -1;
    }
    return static_cast<std::int64_t>(result.done);
}

bool File::WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) {
    const TransferResult result = WriteFullyAt(m_fd.Get(), offset, buffer, size);
    if (result.error != 0) {
        return Fail(result.error);
    }
    // As in Write, a short positioned write with no error becomes EIO.
    return result.done == size ? true : Fail(EIO);
}

bool File::Seek(std::uint64_t offset) {
    // off_t is signed, so a larger offset would turn negative in the cast; it is refused with
    // EINVAL.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        return Fail(EINVAL);
    }
    if (::lseek(m_fd.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        return Fail();
    }
    return true;
}

bool File::SeekToEnd() {
    if (::lseek(m_fd.Get(), 0, SEEK_END) < 0) {
        return Fail();
    }
    return true;
}

std::int64_t File::Position() {
    // Seeking by 0 from the current position reports the position without moving it.
    off_t position = ::lseek(m_fd.Get(), 0, SEEK_CUR);
    if (position < 0) {
        Fail();
        return -1;
    }
    return position;
}

std::int64_t File::Size() {
    struct stat st {};
    if (::fstat(m_fd.Get(), &st) != 0) {
        Fail();
        return -1;
    }
    if (S_ISBLK(st.st_mode)) {
        // fstat reports no size for a block device; the device itself does.
        std::uint64_t bytes = 0;
        if (::ioctl(m_fd.Get(), BLKGETSIZE64, &bytes) != 0) {
            Fail();
            return -1;
        }
        // BLKGETSIZE64 gives the size in bytes, not in sectors.
        return static_cast<std::int64_t>(bytes);
    }
    return st.st_size;
}

bool File::Truncate(std::uint64_t size) {
    int rc;
    do {
        rc = ::ftruncate(m_fd.Get(), static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? true : Fail();
}

bool File::Sync() {
    int rc;
    do {
        rc = ::fsync(m_fd.Get());
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? true : Fail();
}

void File::AdviseSequential() {
    // A closed file is skipped. Offset 0 with length 0 covers the whole file, and any failure is
    // ignored because the advice only steers read-ahead.
    if (m_fd.Valid()) {
        ::posix_fadvise(m_fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

} // namespace platform
