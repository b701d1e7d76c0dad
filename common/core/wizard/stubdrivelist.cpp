// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/stubdrivelist.h"

#include "core/drive/drivetext.h"
#include "core/frontend/userinterface.h"
#include "core/settings/selfexesettings.h"

#include <set>
#include <sstream>

namespace {

// The kernel names of a disk's volumes ("sdb1 sdb2").
std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.insert(word);
    }
    return words;
}

} // namespace

void CStubDriveList::Fill(UserInterface& ui, const CSelfExeSettings& settings) {
    // The chosen drive is remembered by what it is, not by its place: after a
    // drive before it in the lists has gone, the same place names another drive.
    std::optional<std::pair<bool, std::string>> remembered;
    if (CDiskDrive chosen(*m_system); SelectedDrive(chosen)) {
        remembered.emplace(chosen.Kind() == kPhysicalDrive, chosen.Name());
    }

    CErrorInfo error;
    if (EnumerateLogicalDrives(m_logical, settings.LOGICALDRIVES, error, *m_system) != 0) {
        ui.ShowMessage(error.Text, MessageIcon::None);
    }
    for (CDiskDrive& drive : m_logical) {
        // Asking a floppy drive for its medium takes seconds, and only when the
        // settings ask for it.
        if (!drive.Info().IsFloppy() || settings.FLOPPYSCANMEDIA != 0) {
            drive.Refresh();
        }
    }
    error = CErrorInfo();
    if (EnumeratePhysicalDrives(m_physical, settings.PHYSICALDRIVES, error, *m_system) != 0) {
        ui.ShowMessage(error.Text, MessageIcon::None);
    }
    std::set<std::string> onDisks;
    std::vector<std::set<std::string>> volumesOf;
    for (CDiskDrive& drive : m_physical) {
        if (drive.Refresh() != 0) {
            ui.ShowMessage(drive.Error().Text, MessageIcon::None);
        }
        volumesOf.push_back(Words(drive.DriveLetters()));
        onDisks.insert(volumesOf.back().begin(), volumesOf.back().end());
    }

    auto item = [&](const CDiskDrive& drive, std::uint32_t value, int indent) {
        return StubDriveItem{DriveDisplayText(drive, settings.LOGICALDRIVESTAGS, settings.PHYSICALDRIVESTAGS),
                             drive.Info().DRIVETYPEICON, value, indent};
    };
    m_items.clear();
    for (std::size_t k = 0; k < m_logical.size(); ++k) {
        if (onDisks.count(m_logical[k].KernelName()) == 0) {
            m_items.push_back(item(m_logical[k], static_cast<std::uint32_t>(k), 0));
        }
    }
    for (std::size_t c = 0; c < m_physical.size(); ++c) {
        m_items.push_back(item(m_physical[c], static_cast<std::uint32_t>(c) | kPhysicalItemBit, 0));
        for (std::size_t k = 0; k < m_logical.size(); ++k) {
            if (volumesOf[c].count(m_logical[k].KernelName()) != 0) {
                m_items.push_back(item(m_logical[k], static_cast<std::uint32_t>(k), 2));
            }
        }
    }

    // The choice stays with its drive while it is listed; otherwise the first
    // drive is chosen, so that a drive is always chosen while there is one.
    m_selected.reset();
    for (std::size_t i = 0; remembered && i < m_items.size(); ++i) {
        const std::uint32_t value = m_items[i].value;
        const bool physical = (value & kPhysicalItemBit) != 0;
        const CDiskDrive& drive = physical ? m_physical[value & ~kPhysicalItemBit] : m_logical[value];
        if (physical == remembered->first && drive.Name() == remembered->second) {
            m_selected = i;
            break;
        }
    }
    if (!m_selected && !m_items.empty()) {
        m_selected = 0;
    }
}

void CStubDriveList::Select(std::size_t index) {
    if (index < m_items.size()) {
        m_selected = index;
    }
}

bool CStubDriveList::SelectedDrive(CDiskDrive& drive) const {
    if (!m_selected) {
        return false;
    }
    const std::uint32_t value = m_items[*m_selected].value;
    const std::size_t index = value & ~kPhysicalItemBit;
    const DriveList& list = (value & kPhysicalItemBit) != 0 ? m_physical : m_logical;
    if (index >= list.size()) {
        return false;
    }
    drive = list[index];
    return true;
}
