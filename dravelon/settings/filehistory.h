// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// A history of file names kept in the settings store under `key`, in values
// named `prefix` followed by their index ("Read Image File0", ...).

// At most this many names are read.
inline constexpr std::size_t kMaxHistoryEntries = 500;

// The names from index 0 up to the first empty value.
std::vector<std::string> LoadFileHistory(const std::string& key, const std::string& prefix);

// Writes every name at its index and an empty value after the last one, which
// ends the list for the next load (values beyond it stay but are never read).
void SaveFileHistory(const std::string& key, const std::string& prefix,
                     const std::vector<std::string>& names);
