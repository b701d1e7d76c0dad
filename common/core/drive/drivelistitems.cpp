// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/drivelistitems.h"

#include "core/drive/drivetext.h"
#include "core/settings/settings.h"

#include <set>
#include <sstream>

namespace {

// The volumes a disk holds, by kernel name.
std::set<std::string> VolumesOf(const CDiskDrive& disk) {
    // Splits the disk's drive letters on whitespace into whole kernel names. An empty text gives
    // an empty set, and a name listed twice counts once.
    std::set<std::string> names;
    std::istringstream letters(disk.DriveLetters());
    std::string name;
    while (letters >> name) {
        names.insert(name);
    }
    return names;
}

// The item's text comes from the two templates in the settings, and its image is the drive's type
// icon number. `data` and `indent` pass through unchanged.
DriveListItem ItemOf(const CDiskDrive& drive, const CSettings& settings, std::uint32_t data, int indent) {
    return DriveListItem{DriveDisplayText(drive, settings.LogicalDrivesTags, settings.PhysicalDrivesTags),
                         drive.Info().DRIVETYPEICON, indent, data};
}

} // namespace

void RefreshDriveLists(DriveLists& lists, const CSettings& settings, platform::DeviceSystem& system,
                       std::vector<std::string>& errors) {
    // One error record serves both listings. It is reset before the physical listing so that a
    // logical failure's text cannot reappear as a physical one.
    CErrorInfo error;
    lists.logical.clear();
    if (EnumerateLogicalDrives(lists.logical, static_cast<int>(settings.LogicalDrives), error, system) != 0) {
        errors.push_back(error.Text);
    }
    for (CDiskDrive& drive : lists.logical) {
        // Asking a floppy drive for its disk spins it up, or waits for a disk.
        if (drive.Info().IsFloppy() && settings.FloppyScanMedia == 0) {
            continue;
        }
        // A logical drive's refresh result is not checked, so its failure adds no text to
        // `errors`. Only whole disks that cannot be refreshed are reported below.
        drive.Refresh();
    }
    lists.physical.clear();
    error = CErrorInfo();
    if (EnumeratePhysicalDrives(lists.physical, static_cast<int>(settings.PhysicalDrives), error, system) !=
        0) {
        errors.push_back(error.Text);
    }
    for (CDiskDrive& drive : lists.physical) {
        if (drive.Refresh() != 0) {
            errors.push_back(drive.Error().Text);
        }
    }
}

std::vector<DriveListItem> MakeDriveListItems(const DriveLists& lists, const CSettings& settings) {
    // Kernel names stand for drive letters here; they are compared whole, since
    // one ("sda1") may begin another ("sda10").
    std::vector<std::set<std::string>> volumes;
    std::set<std::string> onDisks;
    for (const CDiskDrive& disk : lists.physical) {
        volumes.push_back(VolumesOf(disk));
        onDisks.insert(volumes.back().begin(), volumes.back().end());
    }
    std::vector<DriveListItem> items;
    for (std::size_t i = 0; i < lists.logical.size(); ++i) {
        // Volumes on no listed disk come first, unindented, in the order of the logical list.
        if (onDisks.count(lists.logical[i].KernelName()) == 0) {
            items.push_back(ItemOf(lists.logical[i], settings, static_cast<std::uint32_t>(i), 0));
        }
    }
    for (std::size_t d = 0; d < lists.physical.size(); ++d) {
        // A disk's value is its index with the physical bit set. For example, the second disk gets
        // 0x80000001, which DriveOfItem maps back to lists.physical[1].
        items.push_back(
            ItemOf(lists.physical[d], settings, static_cast<std::uint32_t>(d) | kPhysicalItemBit, 0));
        // A volume's item keeps its plain logical index, so picking it under a disk selects the
        // logical drive. It appears under each disk whose names include it.
        for (std::size_t i = 0; i < lists.logical.size(); ++i) {
            if (volumes[d].count(lists.logical[i].KernelName()) != 0) {
                items.push_back(
                    ItemOf(lists.logical[i], settings, static_cast<std::uint32_t>(i), kVolumeIndent));
            }
        }
    }
    return items;
}

const CDiskDrive* DriveOfItem(const DriveLists& lists, std::uint32_t data) {
    const DriveList& list = (data & kPhysicalItemBit) != 0 ? lists.physical : lists.logical;
    // Only the low 8 bits count as the index. For example, 0x80000003 gives index 3 of the
    // physical list. An index past the list's end yields null rather than a drive.
    const std::size_t index = data & 0xFF;
    return index < list.size() ? &list[index] : nullptr;
}

int ReselectItem(const std::vector<DriveListItem>& items, const std::string& rememberedText,
                 int rememberedPosition) {
    if (items.empty()) {
        return -1;
    }
    // Text wins over position. When several items share the remembered text, the earliest one is
    // chosen.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].text == rememberedText) {
            return static_cast<int>(i);
        }
    }
    // Falls back to the position only while it is still in range. For example, with 5 items and a
    // remembered position of 7, the first item is chosen.
    if (rememberedPosition >= 0 && static_cast<std::size_t>(rememberedPosition) < items.size()) {
        return rememberedPosition;
    }
    return 0;
}
