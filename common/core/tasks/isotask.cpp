// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/isotask.h"

#include "core/drive/devicerules.h"
#include "core/frontend/uitext.h"
#include "core/tasks/tasksteps.h"
#include "platform/devicesystem.h"

#include <algorithm>
#include <vector>

// Lists the system's readable CD/DVD drives for the user to choose from, then saves the chosen
// disc by handing a whole-disc read to the owned ReadDiskTask. FindDrives clears `drives` first,
// so every false return leaves the list empty. Devices are filtered and sorted before any
// CDiskDrive is made. A device whose InitLogical gives anything other than -3 is skipped without a
// message.
bool IsoTask::FindDrives(platform::DeviceSystem& system, DriveList& drives) {
    drives.clear();
    std::vector<platform::BlockDeviceFacts> devices;
    if (const int error = system.ListBlockDevices(devices); error != 0) {
        CErrorInfo failure;
        failure.SetError(static_cast<std::uint32_t>(error), Msg::EnumerateLogicalFailed);
        TellUser(m_frontEnd.ui, failure.Text);
        return false;
    }
    // Partitions, devices not classed as CD/DVD, and devices the user may not read are dropped
    // here, so only whole, readable optical drives reach the loop.
    std::erase_if(devices, [&](const platform::BlockDeviceFacts& facts) {
        return facts.isPartition || VolumeDriveType(facts) != kDriveCdDvd ||
               !system.MayRead(facts.devicePath);
    });
    // Sorting happens before the loop, so the kept drives come out in kernel-name order even when
    // some devices are skipped.
    std::sort(devices.begin(), devices.end(),
              [](const auto& a, const auto& b) { return KernelNameLess(a.kernelName, b.kernelName); });
    for (const platform::BlockDeviceFacts& facts : devices) {
        CDiskDrive disc(system);
        if (disc.InitLogical(facts.devicePath) != -3) {
            continue;
        }
        // Reads the disc's volume descriptor for its size; an empty drive stays
        // listed.
        disc.Refresh();
        drives.push_back(disc);
    }
    if (drives.empty()) {
        TellUser(m_frontEnd.ui, UiText(Msg::NoCdDvdDrives));
        return false;
    }
    return true;
}

TaskOutcome IsoTask::Run(const IsoRequest& request, const CDiskDrive& drive) {
    ReadDiskRequest read;
    read.path = request.path;
    read.askBeforeReplacing = request.askBeforeReplacing;
    // wholeDisc makes the read take every sector, never just the used ones, and turns a disc
    // without a stated size into an empty file instead of a refusal.
    read.wholeDisc = true;
    return m_read.Run(read, GivenDrive(drive));
}
