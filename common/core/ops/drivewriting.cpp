// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/drivewriting.h"

#include "core/drive/diskdrive.h"

#include <string>
#include <vector>

namespace {

// The device paths of the volumes on a drive: its own path for a volume, the
// paths of the partitions (or of the disk itself, when it holds a file system
// without partitions) for a whole disk.
std::vector<std::string> VolumePaths(CDiskDrive& drive) {
    if (drive.Kind() == kLogicalDrive) {
        return {drive.Name()};
    }
    std::vector<platform::BlockDeviceFacts> devices;
    drive.System().ListBlockDevices(devices);
    std::vector<std::string> paths;
    const std::string disk = drive.KernelName();
    for (const platform::BlockDeviceFacts& device : devices) {
        const bool onDisk = device.isPartition ? device.diskKernelName == disk : device.kernelName == disk;
        if (onDisk) {
            paths.push_back(device.devicePath);
        }
    }
    return paths;
}

} // namespace

int OpenDriveForWriting(CDiskDrive& drive) {
    if (drive.Open(kGenericRead | kGenericWrite) != 0) {
        return -1;
    }
    // Every partition counts here, not only the ones listed as volumes: an
    // extended partition's boot record is written over too, and whatever is
    // mounted from the disk must not be.
    for (const std::string& path : VolumePaths(drive)) {
        std::vector<std::string> mountPoints;
        if (drive.System().MountPoints(path, mountPoints) != 0 || mountPoints.empty()) {
            continue;
        }
        CDiskDrive volume(drive.System());
        // Only its name matters for unmounting, which InitLogical sets whatever
        // else it finds.
        (void)volume.InitLogical(path);
        if (volume.DismountVolume() != 0) {
            drive.Error() = volume.Error();
            drive.Close();
            return -1;
        }
    }
    if (drive.Kind() == kLogicalDrive) {
        drive.LockVolume(); // best effort, as when it was opened
    }
    return 0;
}

int FinishDriveWriting(CDiskDrive& drive) {
    if (drive.UpdateProperties() != 0) {
        return -1;
    }
    if (drive.DismountVolumes() != 0) {
        return -1;
    }
    return 0;
}
