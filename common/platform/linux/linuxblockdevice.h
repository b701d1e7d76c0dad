// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/blockdevice.h"
#include "platform/uniquefd.h"

#include <memory>
#include <string>

namespace platform {

// A block device opened through the Linux kernel.
class LinuxBlockDevice final : public BlockDevice {
public:
    // Opens `path` (which must be a block device). A device without medium is
    // opened for reading anyway, so that its queries can say so; opening it for
    // writing fails with ENOMEDIUM.
    static int Open(const std::string& path, unsigned access, std::unique_ptr<BlockDevice>& device);
    ~LinuxBlockDevice() override;

    int Read(void* buffer, std::size_t size, std::size_t& done) override;
    int ReadDirect(void* buffer, std::size_t size, std::size_t& done) override;
    int Write(const void* buffer, std::size_t size) override;
    int ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override;
    int WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override;
    int Seek(std::uint64_t offset) override;
    int Skip(std::uint64_t bytes) override;
    std::uint64_t Position() const override { return m_position; }
    int Flush() override;
    int Close() override;
    int Size(std::uint64_t& bytes) override;
    int LogicalSectorSize(std::uint32_t& bytes) override;
    int RereadPartitions() override;
    int Lock() override;
    int Unlock() override;
    bool NoMedium() const override { return m_noMedium; }
    bool StillPresent() const override;
    int FloppyGetParameters(FloppyParameters& parameters) override;
    int FloppyFormatRaw(const FloppyFormatCommand& command) override;
    int FloppyFormatByDriver(const FloppyParameters& parameters, std::uint32_t cylinder,
                             std::uint32_t head) override;

private:
    LinuxBlockDevice(std::string path, UniqueFd fd, bool noMedium);
    int Ioctl(unsigned long request, void* argument);
    // Opens `fd` past the page cache on the device already open, unless it is open.
    int OpenDirect(UniqueFd& fd, int flags);
    bool Bypasses(const void* buffer, std::size_t size, bool writing);

    std::string m_path;
    std::string m_sysfsPath; // of the device number, to notice when the device goes
    UniqueFd m_fd;
    unsigned m_access = 0;             // kDeviceRead and/or kDeviceWrite, as opened
    UniqueFd m_directFd;               // for reading past the page cache, opened on first use
    UniqueFd m_directWriteFd;          // the same for writing
    bool m_directRefused = false;      // bulk reads go through the page cache
    bool m_directWriteRefused = false; // bulk writes too
    UniqueFd m_lockFd;                 // the exclusive claim of Lock
    unsigned m_floppyUnit = 0;
    bool m_noMedium = false;
    std::uint64_t m_position = 0;
};

} // namespace platform
