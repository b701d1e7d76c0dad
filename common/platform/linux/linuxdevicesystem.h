// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devicesystem.h"

#include <set>
#include <sys/types.h>

namespace platform {

// The device layer of a Linux system: sysfs and libudev for the list of block
// devices and their properties (everything works from sysfs when udevd does not
// run), libblkid for what volumes hold, the mount table for mounts.
class LinuxDeviceSystem final : public DeviceSystem {
public:
    int ListBlockDevices(std::vector<BlockDeviceFacts>& devices) override;
    int Describe(const std::string& path, BlockDeviceFacts& facts) override;
    bool MayRead(const std::string& path) override;
    int Open(const std::string& path, unsigned access, std::unique_ptr<BlockDevice>& device) override;
    int ProbeVolume(const std::string& path, VolumeFacts& facts) override;
    int MountPoints(const std::string& path, std::vector<std::string>& mountPoints) override;
    int Unmount(const std::string& mountPoint) override;
    int FreeSpace(const std::string& mountPoint, std::uint64_t& bytes) override;

    // The device numbers of the running system's root volume, everything it is
    // built on (the devices under a device-mapper or RAID volume) and the whole
    // disks that hold them.
    static std::set<dev_t> SystemDeviceNumbers();

protected:
    bool IsSystemDevice(const std::string& path) override;
};

} // namespace platform
