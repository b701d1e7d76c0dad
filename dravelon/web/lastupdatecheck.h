// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// When the weekly update check last had an answer: seconds since 1970 (UTC),
// the low 32 bits, in the settings store's Info key; 0 when never.
std::uint32_t ReadLastUpdateCheck();
void WriteLastUpdateCheck(std::uint32_t seconds);
