// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingslayout.h"

namespace {

// Keys of the settings store below the program's own key. Each key names the group a setting
// belongs to, and the layout below keeps each group's entries together.
constexpr const char* kApplication = "Settings/Application";
constexpr const char* kFileAssociation = "Settings/File Association";
constexpr const char* kCompression = "Settings/Compression";
constexpr const char* kConfirmation = "Settings/Confirmation";
constexpr const char* kDiskAccess = "Settings/Disk Access";
constexpr const char* kFloppyDisk = "Settings/Floppy Disk";

// Leaves the text pointer null, so an entry made here is a number only.
constexpr SettingPlace Number(const char* key, const char* name, std::uint32_t CSettings::*field) {
    return {key, name, field, nullptr};
}
// The mirror of Number: only the text pointer is set, which keeps exactly one of the two pointers
// set in every entry.
constexpr SettingPlace Text(const char* key, const char* name, std::string CSettings::*field) {
    return {key, name, nullptr, field};
}

// The array's order is the order of loading and saving. A new user setting needs both a field in
// CSettings and an entry here. LastFileExt and Environment have no entry and are not stored
// through this list.
constexpr SettingPlace kLayout[] = {
    Number(kApplication, "LogicalDrives", &CSettings::LogicalDrives),
    Number(kApplication, "PhysicalDrives", &CSettings::PhysicalDrives),
    Text(kApplication, "LogicalDrivesTags", &CSettings::LogicalDrivesTags),
    Text(kApplication, "PhysicalDrivesTags", &CSettings::PhysicalDrivesTags),
    Number(kApplication, "CheckUpdates", &CSettings::CheckUpdates),
    Number(kApplication, "GridlinesList", &CSettings::GridlinesList),
    Number(kApplication, "PlaySound", &CSettings::PlaySound),
    Number(kApplication, "AlphaBlending", &CSettings::AlphaBlending),
    Number(kApplication, "TooltipDelay", &CSettings::TooltipDelay),
    Number(kFileAssociation, "ContextMenus", &CSettings::ContextMenus),
    Number(kCompression, "CompressionMethod", &CSettings::CompressionMethod),
    Number(kConfirmation, "ConfirmWrite", &CSettings::ConfirmWrite),
    Number(kConfirmation, "WarnDriveType", &CSettings::WarnDriveType),
    Number(kConfirmation, "WarnSectors", &CSettings::WarnSectors),
    Number(kDiskAccess, "IgnoreUnusedSpaceReadDisk", &CSettings::IgnoreUnusedSpaceReadDisk),
    Number(kDiskAccess, "IgnoreUnusedSpaceWriteDisk", &CSettings::IgnoreUnusedSpaceWriteDisk),
    Number(kDiskAccess, "ReadBadSectors", &CSettings::ReadBadSectors),
    Number(kDiskAccess, "RetryCount", &CSettings::RetryCount),
    Number(kDiskAccess, "ProtectCDrive", &CSettings::ProtectCDrive),
    Number(kDiskAccess, "VerifyWriteDisk", &CSettings::VerifyWriteDisk),
    Number(kFloppyDisk, "FloppyVerifyWrite", &CSettings::FloppyVerifyWrite),
    Number(kFloppyDisk, "FloppyFormatDisk", &CSettings::FloppyFormatDisk),
    Number(kFloppyDisk, "FloppyRecreateBad", &CSettings::FloppyRecreateBad),
    Number(kFloppyDisk, "FloppyScanMedia", &CSettings::FloppyScanMedia),
};

} // namespace

// The span refers to the constant array itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const SettingPlace> SettingsLayout() {
    return kLayout;
}
