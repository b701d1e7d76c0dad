// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/settings/filehistory.h"

#include "dravelon/settings/myregistry.h"

// Reads prefix0, prefix1, … and stops at the first empty or missing value (both read as the empty
// default) or after kMaxHistoryEntries, so a gap ends the list.
std::vector<std::string> LoadFileHistory(const std::string& key, const std::string& prefix) {
    std::vector<std::string> names;
    CMyRegistry registry;
    registry.CreateKey("%s", key);
    for (std::size_t i = 0; i < kMaxHistoryEntries; ++i) {
        std::string name;
        registry.ReadString(prefix + std::to_string(i), name, std::string());
        if (name.empty()) {
            break;
        }
        names.push_back(name);
    }
    registry.CloseKey();
    return names;
}

void SaveFileHistory(const std::string& key, const std::string& prefix,
                     const std::vector<std::string>& names) {
    CMyRegistry registry;
    registry.CreateKey("%s", key);
    for (std::size_t i = 0; i < names.size(); ++i) {
        registry.WriteString(prefix + std::to_string(i), names[i]);
    }
    // Three names write prefix0 to prefix2 and an empty prefix3, so longer older lists beyond it
    // are ignored on load.
    registry.WriteString(prefix + std::to_string(names.size()), std::string());
    registry.CloseKey();
}
