// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CSettings;

// Loads every user setting from the settings store, key by key; a value that
// is missing or unreadable gets its default. The environment facts and the
// last save filter are left alone.
void LoadSettings(CSettings& settings);
// Writes every user setting, numbers as numbers and the two tag templates as
// texts. Failures are not reported: the program goes on with its values.
void SaveSettings(const CSettings& settings);

// The last save filter, read when the program starts and written when it ends.
void LoadLastFileExt(CSettings& settings);
void SaveLastFileExt(const CSettings& settings);
