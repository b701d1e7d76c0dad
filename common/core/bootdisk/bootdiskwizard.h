// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bootdisk/bootdiskcreator.h"
#include "core/drive/diskdrive.h"
#include "core/fat/diskgeometry.h"
#include "core/fat/fatkind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FolderHistory;
class HistoryStore;
class UserInterface;

// One entry of the wizard's drive list: the drive's display text, its icon
// (the drive type icon of drive lists) and its value, the drive's index in the
// list of physical drives with bit 31 set.
struct BootDriveListItem {
    std::string text;
    std::uint32_t icon = 0;
    std::uint32_t value = 0;

    bool operator==(const BootDriveListItem&) const = default;
};

struct DriveListFill {
    std::vector<BootDriveListItem> items;
    int selected = -1; // -1 when the list is empty
};

// What the partition page shows when it is set up for a drive.
struct PartitionPageSetup {
    std::string minimumText; // "Minimum partition size is 4.00 MB."
    std::string maximumText;
    FatKind fat = FatKind::Fat16;
    std::uint64_t spinMinimum = 0; // MiB
    std::uint64_t spinMaximum = 0;
    std::uint64_t spinStep = 0;
    std::uint64_t sizeMib = 0; // the size it starts with

    bool operator==(const PartitionPageSetup&) const = default;
};

// The boot disk wizard without its windows: the order of its three pages, the
// checks each page's Next runs and what the pages show. A front end draws the
// pages and forwards the user's actions; the wizard asks its questions and
// shows its messages through the user interface it was given. The command
// line runs the same steps with its arguments in place of the pages' inputs.
class BootDiskWizard {
public:
    enum Page : int { kDrivePage = 0, kPartitionPage = 1, kBootFilesPage = 2 };
    static constexpr std::uint32_t kPhysicalItemFlag = 0x80000000u;

    BootDiskWizard(UserInterface& ui, platform::DeviceSystem& system, DriveTextTemplates templates = {});

    // The message that keeps the wizard from opening, if any: the display of
    // physical drives is off (200), or no physical drive is on a USB bus (103).
    static std::optional<int> OpeningRefusal(bool physicalDrivesShown, const DriveList& physical);
    // A drive whose bus is "USB", in any case.
    static bool IsUsbDrive(const CDiskDrive& drive);

    // Navigation.
    int CurrentPage() const { return m_page; }
    bool BackEnabled() const { return m_page > kDrivePage; }
    // "Create" on the last page, "Next" on the others.
    std::string NextButtonText() const;
    // The previous page (the first page stays).
    void Back();
    // True once the disk has been made: the wizard ends.
    bool Finished() const { return m_finished; }

    // Page 1: the USB drives of the physical drives, selected as before: by
    // the previous selection's text, else its position, else the first.
    DriveListFill FillDriveList(const DriveList& physical, const std::string& previousText,
                                int previousIndex) const;
    // Next on page 1 with the selected drive (none: the page stays). Copies and
    // refreshes it, refuses a drive without sectors and guesses its geometry
    // (telling the user when the default had to be taken). True: page 2 shows.
    bool DriveNext(const CDiskDrive* selected);

    // Page 2 shown: its set-up when the page has not been set up yet or was set
    // up for another drive; nothing when its inputs stay as the user left them.
    std::optional<PartitionPageSetup> PartitionPageShown();
    // Next on page 2: the size rules and the file system limits, with their
    // questions. True: the exact size and the (possibly switched) file system
    // are kept and page 3 shows.
    bool PartitionNext(std::uint64_t sizeMib, FatKind chosen);

    // Create on page 3: saves the folder history (when given), then makes the
    // disk. True when it was made: the wizard has finished.
    bool Create(const std::string& folder, FolderHistory* history = nullptr, HistoryStore* store = nullptr);

    const CDiskDrive& Drive() const { return m_drive; }
    const DiskGeometry& Geometry() const { return m_geometry; }
    std::uint64_t PartitionBytes() const { return m_partitionBytes; }
    FatKind Fat() const { return m_fat; }
    BootDiskCreator& Creator() { return m_creator; }

private:
    UserInterface& m_ui;
    DriveTextTemplates m_templates;
    BootDiskCreator m_creator;
    int m_page = kDrivePage;
    bool m_finished = false;
    CDiskDrive m_drive;
    DiskGeometry m_geometry;
    std::optional<std::string> m_partitionPageDrive; // the drive page 2 was set up for
    std::uint64_t m_partitionBytes = 0;
    FatKind m_fat = FatKind::Fat16;
};
