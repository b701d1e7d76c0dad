// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/linuxblockdevice.h"

#include "platform/linux/fulltransfer.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fd.h>
#include <linux/fs.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A buffer aligned for direct I/O, freed with the scope.
struct AlignedBuffer {
    void* data = nullptr;
    explicit AlignedBuffer(std::size_t size) {
        if (::posix_memalign(&data, 4096, size) != 0) {
            data = nullptr;
        }
    }
    ~AlignedBuffer() { std::free(data); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
};

// Positioned read of `size` bytes; `done` counts what arrived (less at the end
// of the device or before a failure).
int ReadDevice(const UniqueFd& fd, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    const TransferResult result = ReadFullyAt(fd.Get(), offset, buffer, size);
    done = result.done;
    return result.error;
}

// Positioned write of all `size` bytes: 0 or the errno value.
int WriteDevice(const UniqueFd& fd, std::uint64_t offset, const void* buffer, std::size_t size) {
    const TransferResult result = WriteFullyAt(fd.Get(), offset, buffer, size);
    if (result.error != 0) {
        return result.error;
    }
    // Short of the end of the data: the end of the device, where nothing more fits.
    return result.done == size ? 0 : ENOSPC;
}

int AccessFlags(unsigned access) {
    if ((access & kDeviceRead) && (access & kDeviceWrite)) {
        return O_RDWR;
    }
    return (access & kDeviceWrite) ? O_WRONLY : O_RDONLY;
}

} // namespace

LinuxBlockDevice::LinuxBlockDevice(std::string path, UniqueFd fd, bool noMedium)
    : m_path(std::move(path)), m_fd(std::move(fd)), m_noMedium(noMedium) {}

LinuxBlockDevice::~LinuxBlockDevice() {
    Close();
}

int LinuxBlockDevice::Open(const std::string& path, unsigned access, std::unique_ptr<BlockDevice>& device,
                           ServiceRoute route) {
    device.reset();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno;
    }
    if (!S_ISBLK(st.st_mode)) {
        return ENOTBLK;
    }
    const int flags = AccessFlags(access);
    bool noMedium = false;
    UniqueFd fd;
    if (int error = OpenRetrying(path, flags, fd); error != 0) {
        // Removable drives refuse an ordinary open without a medium (a floppy
        // drive answers ENXIO). Opened without waiting for one, the drive can
        // still be asked about and then says that no medium is there.
        bool missingMedium = error == ENOMEDIUM || (error == ENXIO && major(st.st_rdev) == FLOPPY_MAJOR);
        if (!missingMedium || (access & kDeviceWrite)) {
            return missingMedium ? ENOMEDIUM : error;
        }
        if (OpenRetrying(path, flags | O_NONBLOCK, fd) != 0) {
            return error;
        }
        noMedium = true;
    }
    auto opened = std::unique_ptr<LinuxBlockDevice>(new LinuxBlockDevice(path, std::move(fd), noMedium));
    opened->Describe(st.st_rdev, access, std::move(route));
    device = std::move(opened);
    return 0;
}

void LinuxBlockDevice::Adopt(const std::string& path, UniqueFd fd, unsigned access, ServiceRoute route,
                             std::unique_ptr<BlockDevice>& device) {
    struct stat st {};
    ::fstat(fd.Get(), &st);
    auto adopted = std::unique_ptr<LinuxBlockDevice>(new LinuxBlockDevice(path, std::move(fd), false));
    adopted->Describe(st.st_rdev, access, std::move(route));
    device = std::move(adopted);
}

void LinuxBlockDevice::Describe(dev_t number, unsigned access, ServiceRoute route) {
    ::posix_fadvise(m_fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    m_sysfsPath = "/sys/dev/block/" + std::to_string(major(number)) + ":" + std::to_string(minor(number));
    m_floppyUnit = minor(number) & 3;
    m_access = access;
    m_route = std::move(route);
}

int LinuxBlockDevice::Reopen(const std::string& path, int flags, UniqueFd& fd) {
    int error = OpenRetrying(path, flags, fd);
    if ((error == EACCES || error == EPERM) && m_route.reopen) {
        // A descriptor the disk service opened leads to a device node the
        // process may not open.
        error = m_route.reopen(flags & ~O_NONBLOCK, fd);
    }
    return error;
}

int LinuxBlockDevice::Ioctl(unsigned long request, void* argument) {
    int rc;
    do {
        rc = ::ioctl(m_fd.Get(), request, argument);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? errno : 0;
}

int LinuxBlockDevice::OpenDirect(UniqueFd& fd, int flags) {
    if (fd.Valid()) {
        return 0;
    }
    // Reopening the descriptor through /proc reaches the very device already
    // open, even if its node has been replaced since.
    return Reopen("/proc/self/fd/" + std::to_string(m_fd.Get()), flags | O_DIRECT, fd);
}

// Whole aligned blocks, as a transfer moves them, bypass the page cache. A disk
// read from end to end would otherwise push everything else out of memory, and
// a disk written through the cache would take the whole image into memory first
// and then sit in the final flush while the progress already says done; the
// copy through the cache costs as much again. Anything else, and every transfer
// on a device that refuses direct I/O, goes through the cache.
bool LinuxBlockDevice::Bypasses(const void* buffer, std::size_t size, bool writing) {
    constexpr std::size_t kAlign = 4096; // the largest logical sector size in use
    bool& refused = writing ? m_directWriteRefused : m_directRefused;
    if (refused || size == 0 || size % kAlign != 0 || m_position % kAlign != 0 ||
        reinterpret_cast<std::uintptr_t>(buffer) % kAlign != 0) {
        return false;
    }
    // Only a device opened for writing is written past the cache: the second
    // descriptor must not grant what the first one did not.
    if (writing ? (!(m_access & kDeviceWrite) || OpenDirect(m_directWriteFd, O_WRONLY) != 0)
                : OpenDirect(m_directFd, O_RDONLY) != 0) {
        refused = true;
        return false;
    }
    return true;
}

int LinuxBlockDevice::Read(void* buffer, std::size_t size, std::size_t& done) {
    int error = EINVAL;
    if (Bypasses(buffer, size, false)) {
        error = ReadDevice(m_directFd, m_position, buffer, size, done);
        // EINVAL: the device or its driver takes no direct I/O after all.
        m_directRefused = error == EINVAL;
    }
    if (error == EINVAL) {
        error = ReadDevice(m_fd, m_position, buffer, size, done);
    }
    m_position += done;
    return error;
}

int LinuxBlockDevice::ReadDirect(void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    if (OpenDirect(m_directFd, O_RDONLY) != 0) {
        // No descriptor past the cache to be had: the caller reads through it.
        return EINVAL;
    }
    // A buffer the device can fill itself is read into directly: the copy
    // through a fresh bounce buffer costs as much as the read again.
    if (size > 0 && size % 4096 == 0 && reinterpret_cast<std::uintptr_t>(buffer) % 4096 == 0) {
        const int error = ReadDevice(m_directFd, m_position, buffer, size, done);
        m_position += done;
        return error;
    }
    const std::size_t alignedSize = (size + 4095) / 4096 * 4096;
    AlignedBuffer bounce(alignedSize == 0 ? 4096 : alignedSize);
    if (!bounce.data) {
        return ENOMEM;
    }
    int error = ReadDevice(m_directFd, m_position, bounce.data, size, done);
    std::memcpy(buffer, bounce.data, done);
    m_position += done;
    return error;
}

int LinuxBlockDevice::Write(const void* buffer, std::size_t size) {
    int error = EINVAL;
    if (Bypasses(buffer, size, true)) {
        error = WriteDevice(m_directWriteFd, m_position, buffer, size);
        // EINVAL: the device or its driver takes no direct I/O after all.
        m_directWriteRefused = error == EINVAL;
    }
    if (error == EINVAL) {
        error = WriteDevice(m_fd, m_position, buffer, size);
    }
    if (error == 0) {
        m_position += size;
    }
    return error;
}

int LinuxBlockDevice::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    return ReadDevice(m_fd, offset, buffer, size, done);
}

int LinuxBlockDevice::WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) {
    return WriteDevice(m_fd, offset, buffer, size);
}

int LinuxBlockDevice::Seek(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        return EINVAL;
    }
    m_position = offset;
    return 0;
}

int LinuxBlockDevice::Skip(std::uint64_t bytes) {
    return Seek(m_position + bytes);
}

int LinuxBlockDevice::Flush() {
    int rc;
    do {
        rc = ::fsync(m_fd.Get());
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int LinuxBlockDevice::Close() {
    m_directFd.Reset();
    m_directWriteFd.Reset();
    m_lockFd.Reset();
    return m_fd.Close();
}

int LinuxBlockDevice::Size(std::uint64_t& bytes) {
    bytes = 0;
    return Ioctl(BLKGETSIZE64, &bytes);
}

int LinuxBlockDevice::LogicalSectorSize(std::uint32_t& bytes) {
    int size = 0;
    int error = Ioctl(BLKSSZGET, &size);
    bytes = error == 0 && size > 0 ? static_cast<std::uint32_t>(size) : 0;
    return error;
}

int LinuxBlockDevice::RereadPartitions() {
    const int error = Ioctl(BLKRRPART, nullptr);
    // The kernel lets only an administrator ask, whoever opened the device.
    if (error == EACCES && m_route.rescan) {
        return m_route.rescan();
    }
    return error;
}

int LinuxBlockDevice::Lock() {
    if (m_lockFd.Valid()) {
        return 0;
    }
    // An exclusive open is refused while the volume is mounted or claimed by
    // another exclusive user; holding it keeps others from mounting it.
    return Reopen(m_path, O_RDONLY | O_EXCL | O_NONBLOCK, m_lockFd);
}

int LinuxBlockDevice::Unlock() {
    m_lockFd.Reset();
    return 0;
}

bool LinuxBlockDevice::StillPresent() const {
    struct stat st {};
    if (::stat(m_sysfsPath.c_str(), &st) != 0) {
        return false;
    }
    if (m_noMedium) {
        return true;
    }
    std::uint64_t bytes = 0;
    return ::ioctl(m_fd.Get(), BLKGETSIZE64, &bytes) == 0 && bytes > 0;
}

int LinuxBlockDevice::FloppyGetParameters(FloppyParameters& parameters) {
    floppy_struct g{};
    int error = Ioctl(FDGETPRM, &g);
    if (error != 0) {
        return error;
    }
    parameters.totalSectors = g.size;
    parameters.sectorsPerTrack = g.sect;
    parameters.heads = g.head;
    parameters.tracks = g.track;
    parameters.stretch = g.stretch;
    parameters.gap = g.gap;
    parameters.rate = g.rate;
    parameters.spec1 = g.spec1;
    parameters.formatGap = g.fmt_gap;
    return 0;
}

int LinuxBlockDevice::FloppyFormatRaw(const FloppyFormatCommand& command) {
    floppy_raw_cmd raw{};
    std::vector<std::uint8_t> fields = command.idFields;
    raw.flags = FD_RAW_WRITE | FD_RAW_INTR | FD_RAW_SPIN | FD_RAW_NEED_DISK | FD_RAW_NEED_SEEK;
    raw.data = fields.data();
    raw.length = static_cast<long>(fields.size());
    raw.rate = command.rate;
    raw.cmd_count = static_cast<unsigned char>(command.command.size());
    std::memcpy(raw.cmd, command.command.data(), command.command.size());
    raw.cmd[1] = static_cast<unsigned char>(raw.cmd[1] | m_floppyUnit);
    raw.track = static_cast<int>(command.cylinder);
    int error = Ioctl(FDRAWCMD, &raw);
    if (error != 0) {
        return error;
    }
    if (raw.flags & FD_RAW_DISK_CHANGE) {
        return ENOMEDIUM;
    }
    if (raw.flags & (FD_RAW_FAILURE | FD_RAW_HARDFAILURE)) {
        // Status register 1 bit 1: the medium is write protected.
        return raw.reply_count > 1 && (raw.reply[1] & 0x02) ? EROFS : EIO;
    }
    return 0;
}

int LinuxBlockDevice::FloppyFormatByDriver(const FloppyParameters& parameters, std::uint32_t cylinder,
                                           std::uint32_t head) {
    // The driver formats only through the device's sole open descriptor: the
    // claim of Lock is given up for the request and taken again afterwards.
    m_directFd.Reset();
    const bool locked = m_lockFd.Valid();
    m_lockFd.Reset();
    floppy_struct g{};
    g.size = parameters.totalSectors;
    g.sect = parameters.sectorsPerTrack;
    g.head = parameters.heads;
    g.track = parameters.tracks;
    g.stretch = parameters.stretch;
    g.gap = parameters.gap;
    g.rate = parameters.rate;
    g.spec1 = parameters.spec1;
    g.fmt_gap = parameters.formatGap;
    g.name = nullptr;
    int error = Ioctl(FDSETPRM, &g);
    if (error == 0) {
        error = Ioctl(FDFMTBEG, nullptr);
    }
    if (error == 0) {
        format_descr track{};
        track.head = head;
        track.track = cylinder;
        error = Ioctl(FDFMTTRK, &track);
        int endError = Ioctl(FDFMTEND, nullptr);
        if (error == 0) {
            error = endError;
        }
    }
    if (locked) {
        Lock();
    }
    return error;
}

} // namespace platform
