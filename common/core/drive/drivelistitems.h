// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"

#include <cstdint>
#include <string>
#include <vector>

class CSettings;

// The drives a front end lists: the volumes and the whole disks, described.
struct DriveLists {
    DriveList logical;
    DriveList physical;
};

// Item values of a drive list carry the drive's index in its list; a physical
// drive's has this bit set. Only the low 8 bits are read back as the index.
inline constexpr std::uint32_t kPhysicalItemBit = 0x80000000u;

// One entry of a drive list as it is shown: its text (the drive's display
// text), its icon (the drive's type number), its indentation and its value.
struct DriveListItem {
    std::string text;
    std::uint32_t image = 0;
    int indent = 0;
    std::uint32_t data = 0;

    bool operator==(const DriveListItem&) const = default;
};

// Indentation of a volume listed under the disk that holds it.
inline constexpr int kVolumeIndent = 2;

// Lists and describes the drives again, as the settings ask (which kinds to
// list; floppy drives are only asked for their disk with FloppyScanMedia on).
// The texts of failures the user is to see (listing failed, a disk could not be
// described) are appended to `errors`; whatever could be listed stays listed.
void RefreshDriveLists(DriveLists& lists, const CSettings& settings, platform::DeviceSystem& system,
                       std::vector<std::string>& errors);

// The items of a drive list: first the volumes that lie on no listed disk, then
// every disk followed by its volumes, indented.
std::vector<DriveListItem> MakeDriveListItems(const DriveLists& lists, const CSettings& settings);

// The drive an item value stands for; null when there is none.
const CDiskDrive* DriveOfItem(const DriveLists& lists, std::uint32_t data);

// Which item to select after the items were made again: the one with the
// remembered text, else the one at the remembered position, else the first;
// -1 for an empty list.
int ReselectItem(const std::vector<DriveListItem>& items, const std::string& rememberedText,
                 int rememberedPosition);
