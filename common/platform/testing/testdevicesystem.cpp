// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/testdevicesystem.h"

#include "platform/file.h"
#include "platform/serviceerror.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace platform {

namespace {

// Buffered reads (Read, ReadAt) fail in units of this many bytes, so with 512-byte sectors one
// unreadable sector spoils the eight sectors of its page.
constexpr std::uint64_t kPageSize = 4096;

// An open played device. Buffered reads fail for the whole cache page around an
// unreadable sector, as the kernel's page cache does; direct reads fail exactly
// when they cover one.
class TestBlockDevice final : public BlockDevice {
public:
    // The Device is shared with the TestDeviceSystem, so faults a test sets after the open still
    // apply here, and the counters bumped here show up in the test. `access` holds the kDevice
    // flags given to Open.
    TestBlockDevice(std::shared_ptr<TestDeviceSystem::Device> device, File file, unsigned access)
        : m_device(std::move(device)), m_file(std::move(file)), m_access(access) {}

    // The position moves by the bytes delivered even when an error follows, so the caller sees a
    // short read and then the failure.
    int Read(void* buffer, std::size_t size, std::size_t& done) override {
        int error = Transfer(buffer, size, done, kPageSize);
        m_position += done;
        return error;
    }
    // The attempt is counted before the alignment check, so refused attempts count too. Both the
    // size and the position must be whole sectors: with 4096-byte sectors, a read at position 512
    // fails with EINVAL and `done` stays 0.
    int ReadDirect(void* buffer, std::size_t size, std::size_t& done) override {
        done = 0;
        ++m_device->directReads;
        if (size % m_device->sectorSize != 0 || m_position % m_device->sectorSize != 0) {
            return EINVAL;
        }
        int error = Transfer(buffer, size, done, m_device->sectorSize);
        m_position += done;
        return error;
    }
    // The position only moves when the whole write succeeds.
    int Write(const void* buffer, std::size_t size) override {
        int error = WriteAt(m_position, buffer, size);
        if (error == 0) {
            m_position += size;
        }
        return error;
    }
    // The current position is saved and restored around Transfer, because Transfer reads at
    // m_position.
    int ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        std::uint64_t saved = m_position;
        m_position = offset;
        int error = Transfer(buffer, size, done, kPageSize);
        m_position = saved;
        return error;
    }
    // The checks run in a fixed order: gone or no medium, then write access, then the write is
    // counted, then the played errors. A write refused for access therefore never reaches
    // `writes`.
    int WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
        if (int error = Usable(); error != 0) {
            return error;
        }
        if (!(m_access & kDeviceWrite)) {
            return EBADF;
        }
        ++m_device->writes;
        if (m_device->writeError != 0) {
            return m_device->writeError;
        }
        // Nothing is written when the range runs past the device. On a 1 MiB device, a 1024-byte
        // write at 1 MiB - 512 gives ENOSPC.
        if (offset + size > m_device->facts.sizeBytes) {
            return ENOSPC;
        }
        if (size != 0) {
            // lower_bound finds the first unwritable sector at or after the first sector touched.
            // The write fails when that sector is no later than the last sector touched. At offset
            // 1024, 1024 bytes with 512-byte sectors touch sectors 2 to 3, so unwritable {3} gives
            // EIO. The size test keeps the last-sector formula from wrapping at size 0.
            const auto bad = m_device->unwritable.lower_bound(offset / m_device->sectorSize);
            if (bad != m_device->unwritable.end() && *bad <= (offset + size - 1) / m_device->sectorSize) {
                return EIO;
            }
        }
        if (!m_device->lostWrites.empty()) {
            return WriteKeepingLost(offset, static_cast<const std::uint8_t*>(buffer), size);
        }
        return m_file.WriteAt(m_device->fileOffset + offset, buffer, size) ? 0 : m_file.LastError();
    }
    // Writes sector by sector, leaving the lost sectors as they were.
    int WriteKeepingLost(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
        // The data is written piece by piece, one sector long except a shorter last piece. A piece
        // is left out when the sector of its first byte is lost, yet the whole write still reports
        // success.
        const std::uint32_t sector = m_device->sectorSize;
        for (std::size_t at = 0; at < size; at += sector) {
            const std::size_t piece = std::min<std::size_t>(sector, size - at);
            if (m_device->lostWrites.count((offset + at) / sector) == 0 &&
                !m_file.WriteAt(m_device->fileOffset + offset + at, data + at, piece)) {
                return m_file.LastError();
            }
        }
        return 0;
    }
    // Seek and Skip never check the range: a position past the end makes Transfer deliver 0 bytes
    // without an error.
    int Seek(std::uint64_t offset) override {
        m_position = offset;
        return 0;
    }
    int Skip(std::uint64_t bytes) override {
        m_position += bytes;
        return 0;
    }
    std::uint64_t Position() const override { return m_position; }
    // Nothing is buffered, so a flush only reports whether the device is gone or has no medium.
    int Flush() override { return Usable(); }
    // closeError is reported only when a file was actually open, so a second Close answers 0.
    int Close() override {
        bool wasOpen = m_file.IsOpen();
        m_file.Close();
        return wasOpen ? m_device->closeError : 0;
    }
    // A gone device fails with ENODEV. A device without a medium succeeds with 0 bytes.
    int Size(std::uint64_t& bytes) override {
        bytes = 0;
        if (m_device->gone) {
            return ENODEV;
        }
        bytes = m_device->noMedium ? 0 : m_device->facts.sizeBytes;
        return 0;
    }
    // `bytes` is filled even when the device is gone and ENODEV is returned.
    int LogicalSectorSize(std::uint32_t& bytes) override {
        bytes = m_device->sectorSize;
        return m_device->gone ? ENODEV : 0;
    }
    // Every request is counted, including requests on a gone device.
    int RereadPartitions() override {
        ++m_device->rereads;
        return m_device->gone ? ENODEV : m_device->rereadError;
    }
    // Locking does not look at `gone` or `noMedium`; it only counts and answers lockError.
    int Lock() override {
        ++m_device->locks;
        return m_device->lockError;
    }
    int Unlock() override { return 0; }
    bool NoMedium() const override { return m_device->noMedium; }
    bool StillPresent() const override { return !m_device->gone && !m_device->noMedium; }
    int FloppyGetParameters(FloppyParameters& parameters) override {
        if (int error = Usable(); error != 0) {
            return error;
        }
        parameters = m_device->floppy;
        return m_device->floppyError;
    }
    // rawFormatError refuses before anything is recorded. formatError is answered after recording,
    // so a failed format still shows in rawFormats.
    int FloppyFormatRaw(const FloppyFormatCommand& command) override {
        if (int error = Usable(); error != 0) {
            return error;
        }
        if (m_device->rawFormatError != 0) {
            return m_device->rawFormatError;
        }
        m_device->rawFormats.push_back(command);
        return m_device->formatError;
    }
    int FloppyFormatByDriver(const FloppyParameters& parameters, std::uint32_t cylinder,
                             std::uint32_t head) override {
        if (int error = Usable(); error != 0) {
            return error;
        }
        // Recorded before formatError is answered, as with raw formats.
        m_device->driverFormats.push_back({parameters, cylinder, head});
        return m_device->formatError;
    }

private:
    // A gone device answers EIO even when it also has no medium.
    int Usable() const {
        if (m_device->gone) {
            return EIO;
        }
        return m_device->noMedium ? ENOMEDIUM : 0;
    }

    // Reads at the current position; a read fails when a unit of `granularity`
    // bytes it touches holds an unreadable sector. `done` counts the bytes up to
    // the first failing unit, as a short read before the failure.
    int Transfer(void* buffer, std::size_t size, std::size_t& done, std::uint64_t granularity) {
        done = 0;
        if (m_device->gone) {
            return 0; // as the kernel shrinks a removed disk to nothing: the reads find its end
        }
        // `gone` was handled above, so this can only answer ENOMEDIUM.
        if (int error = Usable(); error != 0) {
            return error;
        }
        // The end is clipped to the device size, so a read at or past the end delivers 0 bytes
        // with no error.
        const std::uint64_t end = std::min<std::uint64_t>(m_position + size, m_device->facts.sizeBytes);
        if (m_position >= end) {
            return 0;
        }
        // Each unreadable sector is widened to the whole granularity units it lies in. firstBad
        // becomes the earliest such unit overlapping [position, end), but never before the
        // position. With 512-byte sectors, granularity 4096 and sector 10 unreadable, the unit is
        // 4096..8192: a 16384-byte read at 0 gives 4096 bytes and EIO. A direct read with
        // granularity 512 gives 5120 bytes and EIO.
        std::uint64_t firstBad = end;
        for (std::uint64_t sector : m_device->unreadable) {
            std::uint64_t unitStart = sector * m_device->sectorSize / granularity * granularity;
            std::uint64_t unitEnd = (sector + 1) * m_device->sectorSize;
            unitEnd = (unitEnd + granularity - 1) / granularity * granularity;
            if (unitStart < end && unitEnd > m_position) {
                firstBad = std::min(firstBad, std::max(unitStart, m_position));
            }
        }
        // `good` is 0 when the read starts inside a bad unit. `done` is what the file gave, which
        // can be less than `good` when the file is shorter.
        std::uint64_t good = firstBad - m_position;
        std::int64_t n = m_file.ReadAt(m_device->fileOffset + m_position, buffer, good);
        if (n < 0) {
            return m_file.LastError();
        }
        done = static_cast<std::size_t>(n);
        return firstBad < end ? EIO : 0;
    }

    std::shared_ptr<TestDeviceSystem::Device> m_device;
    File m_file;
    unsigned m_access;
    std::uint64_t m_position = 0;
};

} // namespace

// When `sizeBytes` is 0, the size comes from the file, and stays 0 when the file cannot be opened.
// The disk names itself as its own disk, so Remove with its kernel name marks it gone.
TestDeviceSystem::Device& TestDeviceSystem::AddDisk(const std::string& kernelName, const std::string& file,
                                                    std::uint64_t sizeBytes) {
    auto device = std::make_shared<Device>();
    device->file = file;
    if (sizeBytes == 0) {
        File f;
        if (f.Open(file, File::ReadAccess, File::Disposition::OpenExisting)) {
            sizeBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(f.Size(), 0));
        }
    }
    BlockDeviceFacts& facts = device->facts;
    facts.kernelName = kernelName;
    facts.devicePath = "/dev/" + kernelName;
    facts.sysfsPath = "/sys/devices/test/block/" + kernelName;
    facts.diskKernelName = kernelName;
    facts.diskDevicePath = facts.devicePath;
    facts.sizeBytes = sizeBytes;
    facts.bus = "Virtual";
    m_devices.push_back(device);
    return *device;
}

// Throws invalid_argument when the disk is unknown. The offset counts 512-byte sectors whatever
// the disk's sectorSize: startSector 2048 starts 1 MiB into the disk's file. The facts are copied
// from the disk, so diskKernelName ties the partition to the disk for Remove.
TestDeviceSystem::Device& TestDeviceSystem::AddPartition(const std::string& diskKernelName,
                                                         const std::string& kernelName,
                                                         std::uint64_t startSector, std::uint64_t sectors) {
    std::shared_ptr<Device> disk = Find(diskKernelName);
    if (!disk) {
        throw std::invalid_argument("no disk " + diskKernelName);
    }
    auto device = std::make_shared<Device>();
    device->file = disk->file;
    device->fileOffset = disk->fileOffset + startSector * 512;
    device->sectorSize = disk->sectorSize;
    BlockDeviceFacts& facts = device->facts;
    facts = disk->facts;
    facts.kernelName = kernelName;
    facts.devicePath = "/dev/" + kernelName;
    facts.sysfsPath = disk->facts.sysfsPath + "/" + kernelName;
    facts.isPartition = true;
    facts.startSector = startSector;
    facts.sizeBytes = sectors * 512;
    m_devices.push_back(device);
    return *device;
}

// Returns the first device added whose path or kernel name matches. Gone devices are found too;
// callers check `gone` themselves.
std::shared_ptr<TestDeviceSystem::Device> TestDeviceSystem::Find(const std::string& nameOrPath) const {
    for (const std::shared_ptr<Device>& device : m_devices) {
        if (device->facts.devicePath == nameOrPath || device->facts.kernelName == nameOrPath) {
            return device;
        }
    }
    return nullptr;
}

// Gone devices are returned as well, so tests can read their counters after a removal.
TestDeviceSystem::Device& TestDeviceSystem::Get(const std::string& nameOrPath) {
    std::shared_ptr<Device> device = Find(nameOrPath);
    if (!device) {
        throw std::invalid_argument("no device " + nameOrPath);
    }
    return *device;
}

// Devices are only marked gone, never erased, so open TestBlockDevices keep their shared Device.
// An unknown name changes nothing.
void TestDeviceSystem::Remove(const std::string& diskKernelName) {
    for (const std::shared_ptr<Device>& device : m_devices) {
        if (device->facts.diskKernelName == diskKernelName) {
            device->gone = true;
        }
    }
}

// logicalSectorSize is filled from the Device's sectorSize, not from the stored facts.
int TestDeviceSystem::ListBlockDevices(std::vector<BlockDeviceFacts>& devices) {
    devices.clear();
    for (const std::shared_ptr<Device>& device : m_devices) {
        if (!device->gone) {
            devices.push_back(device->facts);
            devices.back().logicalSectorSize = device->sectorSize;
        }
    }
    return 0;
}

// A device without a medium is described with size 0, as Size answers on an open device.
int TestDeviceSystem::Describe(const std::string& path, BlockDeviceFacts& facts) {
    std::shared_ptr<Device> device = Find(path);
    if (!device || device->gone) {
        return ENOENT;
    }
    facts = device->facts;
    facts.logicalSectorSize = device->sectorSize;
    if (device->noMedium) {
        facts.sizeBytes = 0;
    }
    return 0;
}

bool TestDeviceSystem::MayRead(const std::string& path) {
    std::shared_ptr<Device> device = Find(path);
    return device && !device->gone && device->mayRead;
}

// The refusal is ENOENT for a missing or gone device, otherwise openError, or EACCES when only
// mayRead forbids it. A readable device's openError shows up only in Open.
DeviceReach TestDeviceSystem::Reach(const std::string& path, int* refusal) {
    if (!MayRead(path)) {
        if (refusal) {
            const std::shared_ptr<Device> device = Find(path);
            *refusal = !device || device->gone ? ENOENT : device->openError != 0 ? device->openError : EACCES;
        }
        return DeviceReach::None;
    }
    return Find(path)->needsAuthorisation ? DeviceReach::AfterAuthorisation : DeviceReach::Direct;
}

// An open that may not ask returns before askedOpens is counted. `opens` and `writeOpens` count
// only successful opens. The backing file gets write access only when writing was asked.
int TestDeviceSystem::Open(const std::string& path, unsigned access, std::unique_ptr<BlockDevice>& opened) {
    opened.reset();
    std::shared_ptr<Device> device = Find(path);
    if (!device || device->gone) {
        return ENOENT;
    }
    if (device->needsAuthorisation) {
        if (!(access & kDeviceMayAsk)) {
            return kServiceNeedsAuthorisation;
        }
        ++device->askedOpens;
        if (device->authorisationError != 0) {
            return device->authorisationError;
        }
    }
    if (device->openError != 0) {
        return device->openError;
    }
    if ((access & kDeviceWrite) && device->noMedium) {
        return ENOMEDIUM;
    }
    if ((access & kDeviceWrite) && device->writeProtected) {
        return EROFS;
    }
    File file;
    unsigned fileAccess = File::ReadAccess | ((access & kDeviceWrite) ? File::WriteAccess : 0u);
    if (!file.Open(device->file, fileAccess, File::Disposition::OpenExisting)) {
        return file.LastError();
    }
    ++device->opens;
    if (access & kDeviceWrite) {
        ++device->writeOpens;
    }
    opened = std::make_unique<TestBlockDevice>(device, std::move(file), access);
    return 0;
}

// A set `volume` wins over probeError. Otherwise `facts` is reset and probeError is answered,
// ENODATA unless a test changes it.
int TestDeviceSystem::ProbeVolume(const std::string& path, VolumeFacts& facts) {
    std::shared_ptr<Device> device = Find(path);
    if (!device || device->gone) {
        return ENOENT;
    }
    if (device->volume) {
        facts = *device->volume;
        return 0;
    }
    facts = VolumeFacts();
    return device->probeError;
}

// A copy: a later Unmount does not change the list already returned.
int TestDeviceSystem::MountPoints(const std::string& path, std::vector<std::string>& mountPoints) {
    std::shared_ptr<Device> device = Find(path);
    if (!device || device->gone) {
        return ENOENT;
    }
    mountPoints = device->mountPoints;
    return 0;
}

// All devices are searched, gone ones included, and the first that lists the mount point takes the
// request. With unmountError set, the point stays mounted. An unknown mount point gives EINVAL.
int TestDeviceSystem::Unmount(const std::string& mountPoint) {
    for (const std::shared_ptr<Device>& device : m_devices) {
        auto found = std::find(device->mountPoints.begin(), device->mountPoints.end(), mountPoint);
        if (found != device->mountPoints.end()) {
            if (device->unmountError != 0) {
                return device->unmountError;
            }
            device->mountPoints.erase(found);
            device->unmounted.push_back(mountPoint);
            return 0;
        }
    }
    return EINVAL;
}

// An unknown mount point gives ENOENT and 0 bytes.
int TestDeviceSystem::FreeSpace(const std::string& mountPoint, std::uint64_t& bytes) {
    for (const std::shared_ptr<Device>& device : m_devices) {
        if (std::find(device->mountPoints.begin(), device->mountPoints.end(), mountPoint) !=
            device->mountPoints.end()) {
            bytes = device->freeBytes;
            return 0;
        }
    }
    bytes = 0;
    return ENOENT;
}

} // namespace platform
