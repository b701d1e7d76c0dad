// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of drives the user may choose from.
#include "core/drive/diskdrive.h"

#include "core/drive/devicerules.h"

#include <algorithm>
#include <set>

namespace {

void SortByKernelName(std::vector<platform::BlockDeviceFacts>& devices) {
    std::sort(devices.begin(), devices.end(),
              [](const platform::BlockDeviceFacts& a, const platform::BlockDeviceFacts& b) {
                  return KernelNameLess(a.kernelName, b.kernelName);
              });
}

} // namespace

int EnumerateLogicalDrives(DriveList& list, int show, CErrorInfo& error, platform::DeviceSystem& system) {
    list.clear();
    if (show == 0) {
        return 0;
    }
    std::vector<platform::BlockDeviceFacts> devices;
    if (int code = system.ListBlockDevices(devices); code != 0) {
        error.SetError(static_cast<std::uint32_t>(code), Msg::EnumerateLogicalFailed);
        return -1;
    }
    SortByKernelName(devices);
    std::set<std::string> disks;       // whole disks offered as physical drives
    std::set<std::string> partitioned; // disks that have partitions
    for (const platform::BlockDeviceFacts& device : devices) {
        if (!device.isPartition && IsPhysicalDriveCandidate(device)) {
            disks.insert(device.kernelName);
        }
        if (device.isPartition) {
            partitioned.insert(device.diskKernelName);
        }
    }
    for (const platform::BlockDeviceFacts& device : devices) {
        const bool wholeDisk = !device.isPartition && disks.count(device.kernelName) != 0 &&
                               partitioned.count(device.kernelName) == 0;
        const bool candidate = device.isPartition
                                   ? IsVolumePartition(device) && disks.count(device.diskKernelName) != 0
                                   : IsFloppyDevicePath(device.kernelName) || wholeDisk;
        if (!candidate || !system.MayRead(device.devicePath)) {
            continue;
        }
        if (wholeDisk) {
            // A disk without partitions is a volume itself when it holds a file system.
            platform::VolumeFacts facts;
            if (system.ProbeVolume(device.devicePath, facts) != 0 || facts.type.empty() ||
                !facts.partitionTableType.empty()) {
                continue;
            }
        }
        CDiskDrive drive(system);
        // Network and CD/DVD drives, and volumes that vanish meanwhile, are left out.
        if (drive.InitLogical(device.devicePath) == 0) {
            list.push_back(drive);
        }
    }
    return 0;
}

int EnumeratePhysicalDrives(DriveList& list, int show, CErrorInfo& error, platform::DeviceSystem& system) {
    list.clear();
    if (show == 0) {
        return 0;
    }
    std::vector<platform::BlockDeviceFacts> devices;
    if (int code = system.ListBlockDevices(devices); code != 0) {
        error.SetError(static_cast<std::uint32_t>(code), Msg::OpenFailed, "/sys/block");
        return -1;
    }
    SortByKernelName(devices);
    int number = 0;
    for (const platform::BlockDeviceFacts& device : devices) {
        if (device.isPartition || !IsPhysicalDriveCandidate(device)) {
            continue;
        }
        // Numbered among all disks, so that a number names the same disk whoever asks.
        const int position = number++;
        if (!system.MayRead(device.devicePath)) {
            continue;
        }
        CDiskDrive drive(system);
        if (drive.InitPhysical(device.devicePath, position) != 0) {
            error = drive.Error();
            return -1;
        }
        list.push_back(drive);
    }
    return 0;
}
