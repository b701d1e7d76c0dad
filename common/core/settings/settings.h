// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/environment/environmentfacts.h"

#include <cstdint>
#include <string>

// The main program's settings while it runs: the environment facts, the last
// save filter and every user setting. Holds the defaults until the settings
// store loads it; the store's layout is SettingsLayout(). Flags are 0 or 1 as
// stored; the operations take what they need through OptionsFromSettings.
class CSettings {
public:
    EnvironmentFacts Environment;

    // Index (1-4) of the filter last chosen in the "Save Image File" dialog.
    std::uint32_t LastFileExt = 1;

    // Settings/Application
    std::uint32_t LogicalDrives = 1;
    std::uint32_t PhysicalDrives = 1;
    std::string LogicalDrivesTags = "#DRIVETYPE# [#DRIVELETTER#]";
    std::string PhysicalDrivesTags = "#DRIVETYPE# [#DRIVELETTERS#] [#DRIVESIZE#]";
    std::uint32_t CheckUpdates = 1;
    std::uint32_t GridlinesList = 0;
    std::uint32_t PlaySound = 1;
    std::uint32_t AlphaBlending = 0;
    std::uint32_t TooltipDelay = 500;
    // Settings/File Association
    std::uint32_t ContextMenus = 1;
    // Settings/Compression: 0 bzip2, 1 RLE
    std::uint32_t CompressionMethod = 1;
    // Settings/Confirmation
    std::uint32_t ConfirmWrite = 1;
    std::uint32_t WarnDriveType = 1;
    std::uint32_t WarnSectors = 0;
    // Settings/Disk Access
    std::uint32_t IgnoreUnusedSpaceReadDisk = 0;
    std::uint32_t IgnoreUnusedSpaceWriteDisk = 0;
    std::uint32_t ReadBadSectors = 1;
    std::uint32_t RetryCount = 3;
    std::uint32_t ProtectCDrive = 1;
    // Read every disk write back, past the system's cache, and compare it.
    std::uint32_t VerifyWriteDisk = 1;
    // Settings/Floppy Disk
    std::uint32_t FloppyVerifyWrite = 0;
    std::uint32_t FloppyFormatDisk = 0;
    std::uint32_t FloppyRecreateBad = 0;
    std::uint32_t FloppyScanMedia = 0;
};
