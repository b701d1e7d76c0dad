// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/boot/bootcodeplacement.h"
#include "core/fat/fatkind.h"
#include "core/partition/drivelayout.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CDiskDrive;
class UserInterface;
namespace platform {
class DeviceSystem;
}

// What the boot disk is made of: the partition's exact size in bytes (whole
// cylinders less the first track), its file system and the folder holding the
// system files.
struct BootDiskRequest {
    std::uint64_t partitionBytes = 0;
    FatKind fat = FatKind::Fat16;
    std::string folder;
};

// The texts drives are shown with in questions (the settings' templates).
struct DriveTextTemplates {
    std::string logical = "#DRIVETYPE# [#DRIVELETTER#]";
    std::string physical = "#DRIVETYPE# [#DRIVELETTERS#] [#DRIVESIZE#]";
};

// The partition table a boot disk gets: one active primary partition of
// `partitionBytes` bytes at the second track (sector `sectorsPerTrack`), of the
// type of `fat`, and three empty entries; every entry is rewritten.
DriveLayout BootDiskLayout(std::uint32_t sectorsPerTrack, std::uint64_t partitionBytes, FatKind fat);

// The message that refuses FAT32 for these boot files, if any: NT files (even
// with MS-DOS files beside them) and IBM PC-DOS files without MS-DOS files
// cannot start from FAT32.
std::optional<int> Fat32RefusalFor(BootSystemFlags flags);

// Makes a disk bootable, from the boot files' detection on: checks the files
// against the file system and the partition, asks before destroying the
// disk's data, partitions it, formats the partition, installs the boot code
// and copies the system files, and tells the user the outcome. The drive is a
// refreshed whole disk whose geometry has been guessed (GeomSectorsPerTrack,
// GeomHeads). Talks to the user only through `ui`; writes through `system`.
class BootDiskCreator {
public:
    BootDiskCreator(UserInterface& ui, platform::DeviceSystem& system, DriveTextTemplates templates = {});

    // True when the disk was made (the success message has been shown); false
    // when the user said No or a check or step failed (its message has been
    // shown). A failure after the question leaves the disk as far as it got.
    bool Create(CDiskDrive& drive, const BootDiskRequest& request);

    // The volume serial numbers the format writes (the clock's by default).
    void SetSerialSource(std::function<std::uint32_t()> source) { m_serialSource = std::move(source); }

private:
    bool CheckFilesFit(const CDiskDrive& drive, const BootDiskRequest& request, BootSystemFlags flags);
    bool Partition(CDiskDrive& drive, const DriveLayout& layout);
    bool Build(CDiskDrive& drive, const BootDiskRequest& request, BootSystemFlags flags);
    void Progress(const std::string& status, std::uint64_t percent);
    bool FailWith(const std::string& text);

    UserInterface& m_ui;
    platform::DeviceSystem& m_system;
    DriveTextTemplates m_templates;
    std::function<std::uint32_t()> m_serialSource;
    bool m_progressShown = false;
};
