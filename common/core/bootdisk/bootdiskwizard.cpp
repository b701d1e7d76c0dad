// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bootdisk/bootdiskwizard.h"

#include "core/bootdisk/bootdiskmessages.h"
#include "core/bootdisk/folderhistory.h"
#include "core/bootdisk/partitionsizerules.h"
#include "core/drive/drivetext.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"

#include <algorithm>
#include <strings.h>

namespace {

PartitionSizeRules RulesFor(const CDiskDrive& drive) {
    const DriveInfo& info = drive.Info();
    return PartitionSizeRules(info.BYTESPERSEC, info.SECTORSTOTAL, info.GeomSectorsPerTrack, info.GeomHeads);
}

} // namespace

// The members are built in declaration order, so m_templates copies the templates before they are
// moved into m_creator; declaring m_creator before m_templates would hand m_templates a moved-from
// value.
BootDiskWizard::BootDiskWizard(UserInterface& ui, platform::DeviceSystem& system,
                               DriveTextTemplates templates)
    : m_ui(ui), m_templates(templates), m_creator(ui, system, std::move(templates)), m_drive(system) {}

bool BootDiskWizard::IsUsbDrive(const CDiskDrive& drive) {
    // strcasecmp ignores ASCII case, so "usb" and "Usb" count as USB too.
    return strcasecmp(drive.Info().INTERFACETYPE.c_str(), "USB") == 0;
}

std::optional<int> BootDiskWizard::OpeningRefusal(bool physicalDrivesShown, const DriveList& physical) {
    // The display check comes first, so when the display of physical drives is off the user gets
    // that message (200), even if there is also no USB drive.
    if (!physicalDrivesShown) {
        return kMsgNeedPhysicalDrives;
    }
    if (std::none_of(physical.begin(), physical.end(), IsUsbDrive)) {
        return kMsgNoUsbDrives;
    }
    return std::nullopt;
}

std::string BootDiskWizard::NextButtonText() const {
    return m_page == kBootFilesPage ? "Create" : "Next";
}

void BootDiskWizard::Back() {
    // Clamped at the drive page, so Back on page 0 leaves it there.
    m_page = std::max(m_page - 1, static_cast<int>(kDrivePage));
}

DriveListFill BootDiskWizard::FillDriveList(const DriveList& physical, const std::string& previousText,
                                            int previousIndex) const {
    DriveListFill fill;
    // Only USB drives are listed. Each value is the drive's index in `physical`, not its position
    // in the list, with bit 31 set. For example, physical drive 3 gives 0x80000003.
    for (std::size_t i = 0; i < physical.size(); ++i) {
        const CDiskDrive& drive = physical[i];
        if (IsUsbDrive(drive)) {
            fill.items.push_back({DriveDisplayText(drive, m_templates.logical, m_templates.physical),
                                  drive.Info().DRIVETYPEICON, 0,
                                  static_cast<std::uint32_t>(i) | kPhysicalItemFlag});
        }
    }
    // An empty list keeps selected at -1.
    if (fill.items.empty()) {
        return fill;
    }
    const auto byText = std::find_if(fill.items.begin(), fill.items.end(),
                                     [&](const DriveListItem& item) { return item.text == previousText; });
    // The text match comes first, so a drive that moved keeps its selection. An empty previous
    // text never matches, even an item with empty text. Only then is the old position used, if it
    // is still in range.
    if (!previousText.empty() && byText != fill.items.end()) {
        fill.selected = static_cast<int>(byText - fill.items.begin());
    } else if (previousIndex >= 0 && previousIndex < static_cast<int>(fill.items.size())) {
        fill.selected = previousIndex;
    } else {
        fill.selected = 0;
    }
    return fill;
}

bool BootDiskWizard::DriveNext(const CDiskDrive* selected) {
    if (!selected) {
        return false;
    }
    // Every later step and page works on m_drive, not on the list's entry.
    m_drive = *selected;
    // The user chose the drive for this: the desktop's disk service may ask for
    // a password now, and the facts are those of the opened device.
    if (m_drive.Refresh(true) != 0) {
        m_ui.ShowMessage(m_drive.Error().Text, MessageIcon::Error);
        return false;
    }
    // A drive with no sectors would give size rules of zero.
    if (m_drive.Info().SECTORSTOTAL == 0) {
        m_ui.ShowMessage(UiText(Msg::NoSectors, m_drive.Name()), MessageIcon::Error);
        return false;
    }
    m_geometry = GuessGeometry(m_drive.Info());
    // A defaulted geometry only warns, naming the bytes it leaves unused; the wizard still goes
    // on.
    if (m_geometry.defaulted) {
        m_ui.ShowMessage(
            UiTextNumber(kMsgGeometryDefaulted, m_drive.Info().Formatter.Size(m_geometry.inaccessibleBytes)),
            MessageIcon::Warning);
    }
    m_page = kPartitionPage;
    return true;
}

std::optional<PartitionPageSetup> BootDiskWizard::PartitionPageShown() {
    // The same drive returns nothing, so sizes and file system the user set survive Back and Next.
    // A different drive sets the page up again.
    if (m_partitionPageDrive && *m_partitionPageDrive == m_drive.Name()) {
        return std::nullopt;
    }
    m_partitionPageDrive = m_drive.Name();
    const PartitionSizeRules rules = RulesFor(m_drive);
    const CValueFormatter& sizes = m_drive.Info().Formatter;
    PartitionPageSetup setup;
    setup.minimumText = UiTextNumber(kMsgMinimumPartition, sizes.Size(rules.Minimum()));
    setup.maximumText = UiTextNumber(kMsgMaximumPartition, sizes.Size(rules.Maximum()));
    setup.fat = DefaultFatKind(rules.Maximum());
    // The spin box never goes below 1 MiB, even when the minimum rounds to 0 MiB. It steps by that
    // minimum; for example, a 4 MiB minimum gives steps of 4 MiB.
    setup.spinMinimum = std::max<std::uint64_t>(PartitionSizeRules::WholeMib(rules.Minimum()), 1);
    setup.spinMaximum = PartitionSizeRules::WholeMib(rules.Maximum());
    setup.spinStep = setup.spinMinimum;
    setup.sizeMib = setup.spinMaximum;
    return setup;
}

bool BootDiskWizard::PartitionNext(std::uint64_t sizeMib, FatKind chosen) {
    const PartitionSizeRules rules = RulesFor(m_drive);
    // ExactSize clamps the request to the limits and cuts it to whole cylinders. A result of 0
    // means the disk holds no partition at all.
    const std::uint64_t exact = rules.ExactSize(sizeMib);
    if (exact == 0) {
        m_ui.ShowMessage(UiTextNumber(kMsgDiskTooSmall, m_drive.Name()), MessageIcon::Error);
        return false;
    }
    // The rounded size is always confirmed, even when it equals the request; No keeps page 2.
    if (!m_ui.AskYesNo(UiTextNumber(kMsgCylinderRounding, m_drive.Info().Formatter.Size(exact)))) {
        return false;
    }
    // The limits below are checked against the exact size in whole MiB, halves rounded up, not
    // against the number the user typed.
    const std::uint64_t sizeMb = PartitionSizeRules::WholeMib(exact);
    if (sizeMb > kLargestPartitionMb) {
        m_ui.ShowMessage(UiTextNumber(kMsgPartitionTooLarge), MessageIcon::Error);
        return false;
    }
    if (const std::optional<FileSystemLimit> limit = FileSystemLimitFor(chosen, sizeMb)) {
        // Yes switches to the suggested kind; No keeps page 2. The switched kind is taken without
        // being checked again.
        if (!m_ui.AskYesNo(UiTextNumber(limit->message))) {
            return false;
        }
        chosen = limit->switchTo;
    }
    // Size and kind are kept only after every check and question has passed.
    m_partitionBytes = exact;
    m_fat = chosen;
    m_page = kBootFilesPage;
    return true;
}

bool BootDiskWizard::Create(const std::string& folder, FolderHistory* history, HistoryStore* store) {
    // The folder is saved before the disk is made, so it stays in the history even when creation
    // fails.
    if (history && store) {
        history->Save(*store, folder);
    }
    BootDiskRequest request;
    request.partitionBytes = m_partitionBytes;
    request.fat = m_fat;
    request.folder = folder;
    m_finished = m_creator.Create(m_drive, request);
    return m_finished;
}
