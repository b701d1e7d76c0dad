// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devicesystem.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace platform {

// A device layer for tests that plays whole disks and their partitions from
// files, and can be told to fail: unreadable sectors, a write-protected medium,
// no medium, a failing partition re-read, a device that disappears, a device
// the user may not open. It records what reached the devices (opens for
// writing, writes, floppy format requests, unmounts) so tests can check it.
class TestDeviceSystem final : public DeviceSystem {
public:
    struct DriverFormat {
        FloppyParameters parameters;
        std::uint32_t cylinder = 0;
        std::uint32_t head = 0;
    };

    // One played device and the faults it shows.
    struct Device {
        BlockDeviceFacts facts;
        std::string file;             // holds the device's bytes
        std::uint64_t fileOffset = 0; // where they start in the file
        std::uint32_t sectorSize = 512;

        std::set<std::uint64_t> unreadable; // sectors whose reads fail with EIO
        std::set<std::uint64_t> unwritable; // sectors whose writes fail with EIO (nothing is written)
        bool writeProtected = false;        // opening for writing fails with EROFS
        int writeError = 0;                 // every write fails with this errno
        std::set<std::uint64_t> lostWrites; // sectors whose writes succeed but never reach the medium
        bool noMedium = false;
        bool gone = false;
        int openError = 0; // every open fails with this errno (EACCES: not allowed)
        // Reached only through the desktop's disk service once the user gives a
        // password: an open that may not ask fails with
        // kServiceNeedsAuthorisation; one that may ask gets `authorisationError`
        // (0: the password was given).
        bool needsAuthorisation = false;
        int authorisationError = 0;
        int rereadError = 0; // answer of the partition re-read
        int lockError = 0;   // EBUSY plays a mounted volume
        int closeError = 0;
        bool mayRead = true;
        int probeError = ENODATA; // answer of ProbeVolume unless `volume` is set
        std::optional<VolumeFacts> volume;
        std::vector<std::string> mountPoints;
        int unmountError = 0;
        std::uint64_t freeBytes = 0;

        // Floppy drives.
        FloppyParameters floppy;
        int floppyError = 0;    // answer of FloppyGetParameters
        int rawFormatError = 0; // EOPNOTSUPP plays a kernel without raw floppy commands
        int formatError = 0;    // answer of both format requests

        // What happened to the device.
        int opens = 0;
        int writeOpens = 0;
        int askedOpens = 0; // opens that let the user be asked for a password
        int writes = 0;
        int rereads = 0;
        int locks = 0;
        int directReads = 0;
        std::vector<FloppyFormatCommand> rawFormats;
        std::vector<DriverFormat> driverFormats;
        std::vector<std::string> unmounted;
    };

    // Plays a whole disk named /dev/<kernelName> from `file` (its size is the
    // file's size unless given).
    Device& AddDisk(const std::string& kernelName, const std::string& file, std::uint64_t sizeBytes = 0);
    // Plays a partition of a disk added before: `sectors` 512-byte sectors from
    // `startSector` of the disk's file.
    Device& AddPartition(const std::string& diskKernelName, const std::string& kernelName,
                         std::uint64_t startSector, std::uint64_t sectors);
    // The device by device path or kernel name; it must exist.
    Device& Get(const std::string& nameOrPath);
    // Unplugs a disk with its partitions: it leaves the lists; reads on open
    // descriptors find the end of the device (as the kernel shrinks a removed
    // disk to nothing), every other request fails.
    void Remove(const std::string& diskKernelName);
    // Devices that are the running system for the default protection decision.
    std::set<std::string> systemPaths;

    int ListBlockDevices(std::vector<BlockDeviceFacts>& devices) override;
    int Describe(const std::string& path, BlockDeviceFacts& facts) override;
    bool MayRead(const std::string& path) override;
    DeviceReach Reach(const std::string& path, int* refusal = nullptr) override;
    int Open(const std::string& path, unsigned access, std::unique_ptr<BlockDevice>& device) override;
    int ProbeVolume(const std::string& path, VolumeFacts& facts) override;
    int MountPoints(const std::string& path, std::vector<std::string>& mountPoints) override;
    int Unmount(const std::string& mountPoint) override;
    int FreeSpace(const std::string& mountPoint, std::uint64_t& bytes) override;
    void CancelAuthorisation() override { ++cancelledAuthorisations; }

    int cancelledAuthorisations = 0;

protected:
    bool IsSystemDevice(const std::string& path) override { return systemPaths.count(path) != 0; }

private:
    std::shared_ptr<Device> Find(const std::string& nameOrPath) const;
    std::vector<std::shared_ptr<Device>> m_devices; // in the order they were added
};

} // namespace platform
