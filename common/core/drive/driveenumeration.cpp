// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of drives the user may choose from.
#include "core/drive/diskdrive.h"

#include "core/drive/devicerules.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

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
        if (!candidate) {
            continue;
        }
        // Drives the desktop's disk service opens for the user are listed too,
        // those that need the user's password marked.
        const platform::DeviceReach reach = system.Reach(device.devicePath);
        if (reach == platform::DeviceReach::None) {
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
        drive.SetNeedsAuthorisation(reach == platform::DeviceReach::AfterAuthorisation);
        // Network and CD/DVD drives, and volumes that vanish meanwhile, are left out.
        if (drive.InitLogical(device.devicePath) == 0) {
            list.push_back(drive);
        }
    }
    return 0;
}

namespace {

// The whole disks that count as physical drives, in the order of kernel names,
// each with its number: its position among all of them, readable or not;
// `devices` keeps the system's whole list.
int PhysicalCandidates(platform::DeviceSystem& system, CErrorInfo& error,
                       std::vector<platform::BlockDeviceFacts>& devices,
                       std::vector<std::pair<platform::BlockDeviceFacts, int>>& candidates) {
    if (int code = system.ListBlockDevices(devices); code != 0) {
        error.SetError(static_cast<std::uint32_t>(code), Msg::OpenFailed, "/sys/block");
        return -1;
    }
    SortByKernelName(devices);
    int number = 0;
    for (const platform::BlockDeviceFacts& device : devices) {
        if (!device.isPartition && IsPhysicalDriveCandidate(device)) {
            candidates.emplace_back(device, number++);
        }
    }
    return 0;
}

// Describes the readable drives `wanted` picks among the physical candidates,
// in order, handing each to `take` until it says stop (false). 0, or -1 with
// the message of a drive that cannot be described.
int DescribePhysicalDrives(platform::DeviceSystem& system, CErrorInfo& error,
                           const std::function<bool(const std::string&, int)>& wanted,
                           const std::function<bool(const CDiskDrive&)>& take) {
    std::vector<platform::BlockDeviceFacts> devices;
    std::vector<std::pair<platform::BlockDeviceFacts, int>> candidates;
    if (PhysicalCandidates(system, error, devices, candidates) != 0) {
        return -1;
    }
    for (const auto& [device, number] : candidates) {
        if (!wanted(device.devicePath, number)) {
            continue;
        }
        const platform::DeviceReach reach = system.Reach(device.devicePath);
        if (reach == platform::DeviceReach::None) {
            continue;
        }
        CDiskDrive drive(system);
        drive.SetNeedsAuthorisation(reach == platform::DeviceReach::AfterAuthorisation);
        if (drive.InitPhysical(device.devicePath, number, &devices) != 0) {
            error = drive.Error();
            return -1;
        }
        if (!take(drive)) {
            break;
        }
    }
    return 0;
}

} // namespace

int EnumeratePhysicalDrives(DriveList& list, int show, CErrorInfo& error, platform::DeviceSystem& system) {
    list.clear();
    if (show == 0) {
        return 0;
    }
    return DescribePhysicalDrives(
        system, error, [](const std::string&, int) { return true; },
        [&list](const CDiskDrive& drive) {
            list.push_back(drive);
            return true;
        });
}

int FindPhysicalDrive(const std::function<bool(const std::string&, int)>& wanted, int show, CDiskDrive& drive,
                      CErrorInfo& error, platform::DeviceSystem& system) {
    if (show == 0) {
        return 0;
    }
    bool found = false;
    const int rc = DescribePhysicalDrives(system, error, wanted, [&](const CDiskDrive& described) {
        drive = described;
        found = true;
        return false;
    });
    return rc != 0 ? -1 : found ? 1 : 0;
}
