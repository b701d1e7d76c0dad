// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/blockdevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the system tells about one block device: a whole disk or a partition.
struct BlockDeviceFacts {
    std::string kernelName;     // "sdb1", "fd0", "loop3p1"
    std::string devicePath;     // "/dev/sdb1"
    std::string sysfsPath;      // its folder under /sys; the last component is the kernel name
    std::string diskKernelName; // the whole disk it belongs to; its own name for a whole disk
    std::string diskDevicePath;
    bool isPartition = false;
    std::uint64_t startSector = 0; // partitions: first sector on the disk, in 512-byte units
    std::uint64_t sizeBytes = 0;   // 0 for a drive without medium
    bool removable = false;        // of the whole disk
    bool readOnly = false;
    bool loopAttached = false; // loop devices: a backing file is attached
    std::string bus;           // "USB", "SATA", "NVMe", ...; "Unknown" when not known
    std::string vendor;
    std::string model;
    std::string revision;
    std::string serial;
};

// What a volume holds, as the file system probe finds it.
struct VolumeFacts {
    std::string type;    // "vfat", "ntfs", "ext4", ...
    std::string version; // FAT: "FAT12", "FAT16" or "FAT32"
    std::string label;
    std::string uuid;
    std::string partitionTableType; // "dos", "gpt" when the device holds a partition table
};

// The device layer: lists block devices, opens them, and answers the questions
// about volumes and mounts. The Linux backend talks to the kernel; a file-backed
// backend plays devices for tests. The program's start-up creates the one it
// runs on and hands it to whatever lists or opens drives; nothing picks one on
// its own. Every call returns 0 or an errno value.
class DeviceSystem {
public:
    virtual ~DeviceSystem() = default;

    // Every whole disk and partition the system knows, in no particular order.
    virtual int ListBlockDevices(std::vector<BlockDeviceFacts>& devices) = 0;
    // The facts of the block device at `path`; ENOENT or ENOTBLK when there is none.
    virtual int Describe(const std::string& path, BlockDeviceFacts& facts) = 0;
    // True when the device at `path` opens for reading (without waiting for a medium).
    virtual bool MayRead(const std::string& path) = 0;
    virtual int Open(const std::string& path, unsigned access, std::unique_ptr<BlockDevice>& device) = 0;
    // ENODATA when the device holds nothing the probe recognises.
    virtual int ProbeVolume(const std::string& path, VolumeFacts& facts) = 0;
    // The folders where the device at `path` is mounted, most recently mounted last.
    virtual int MountPoints(const std::string& path, std::vector<std::string>& mountPoints) = 0;
    virtual int Unmount(const std::string& mountPoint) = 0;
    virtual int FreeSpace(const std::string& mountPoint, std::uint64_t& bytes) = 0;

    // Whether writing to the device at `path` would touch the running system: the
    // volume mounted at / and the whole disk that holds it. Tests replace the
    // decision with SetProtectionDecision.
    bool IsProtected(const std::string& path);
    void SetProtectionDecision(std::function<bool(const std::string&)> decision);

protected:
    // The backend's own answer when no decision was set.
    virtual bool IsSystemDevice(const std::string& path) = 0;

private:
    std::function<bool(const std::string&)> m_decision;
};

} // namespace platform
