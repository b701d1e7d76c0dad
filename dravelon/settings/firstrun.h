// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The first start of each version of the program per user: the store's Info
// key keeps the last version that went through it ("0" when none did).

// True when `version` has not gone through its first start yet.
bool IsFirstRunOf(const std::string& version);
// Records that `version` went through its first start.
void RecordFirstRun(const std::string& version);
