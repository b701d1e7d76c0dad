// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/settings.h"

#include <cstdint>
#include <span>
#include <string>

// Where one user setting lives in the settings store: its key (below the
// program's own key, "/" between the levels), its value name, and the field of
// CSettings it fills. Exactly one of the two field pointers is set: a 32-bit
// number or a text. A default-constructed CSettings holds the defaults.
struct SettingPlace {
    const char* key;
    const char* name;
    std::uint32_t CSettings::*number;
    std::string CSettings::*text;
};

// Every user setting, key by key in the order they are loaded and saved:
// Application, File Association, Compression, Confirmation, Disk Access,
// Floppy Disk.
std::span<const SettingPlace> SettingsLayout();

// The place of the last save filter (kept apart: it is read when the program
// starts and written when it ends).
inline constexpr const char* kInfoKey = "Info";
inline constexpr const char* kLastFileExtName = "LastFileExt";
