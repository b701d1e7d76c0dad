// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CSelfExeSettings;
class UserInterface;

namespace platform {
class DeviceSystem;
}

// An item value with this bit names a physical drive by its index in the
// physical list; without it, a logical drive by its index in the logical list.
inline constexpr std::uint32_t kPhysicalItemBit = 0x80000000;

// One line of the main page's drive list.
struct StubDriveItem {
    std::string text;       // the drive's display text by the settings' templates
    std::uint32_t icon = 0; // the drive's type icon number (DRIVETYPEICON)
    std::uint32_t value = 0;
    int indent = 0; // 2 for a volume listed under its disk
    bool operator==(const StubDriveItem&) const = default;
};

// The drives the stub offers as targets: the volumes that belong to no listed
// disk, then each disk followed by its volumes, indented. Filling it again keeps
// the chosen item where it is still listed.
class CStubDriveList {
public:
    explicit CStubDriveList(platform::DeviceSystem& system) : m_system(&system) {}

    // Lists and describes the drives the settings offer. Failures to list or to
    // describe a disk are shown through `ui`; the list then holds what could be
    // described.
    void Fill(UserInterface& ui, const CSelfExeSettings& settings);

    const std::vector<StubDriveItem>& Items() const { return m_items; }
    std::optional<std::size_t> Selected() const { return m_selected; }
    void Select(std::size_t index);
    // The drive behind the selected item; false when nothing is selected.
    bool SelectedDrive(CDiskDrive& drive) const;
    platform::DeviceSystem& System() const { return *m_system; }

private:
    platform::DeviceSystem* m_system;
    DriveList m_logical;
    DriveList m_physical;
    std::vector<StubDriveItem> m_items;
    std::optional<std::size_t> m_selected;
};
