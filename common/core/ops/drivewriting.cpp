// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/drivewriting.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"

#include <cerrno>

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

int OpenDriveForWriting(CDiskDrive& drive, UserInterface& ui) {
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
        for (const std::string& mountPoint : mountPoints) {
            ui.ShowNote(UiText(Msg::VolumeUnmounted, path, mountPoint));
        }
    }
    if (drive.Kind() == kLogicalDrive) {
        drive.LockVolume(); // best effort, as when it was opened
    }
    return 0;
}

int FinishDriveWriting(CDiskDrive& drive) {
    int result = 0;
    if (drive.UpdateProperties() != 0) {
        // While another program holds a partition open (a desktop's probe,
        // mostly) the system keeps the old table; the sectors are written all
        // the same.
        if (drive.Error().Code != EBUSY) {
            return -1;
        }
        result = 1;
    }
    if (drive.DismountVolumes() != 0) {
        return -1;
    }
    return result;
}

void TellPartitionsShowLater(UserInterface& ui, const CDiskDrive& drive) {
    ui.ShowMessage(UiText(Msg::PartitionsShowLater, drive.Name()), MessageIcon::Warning);
}
