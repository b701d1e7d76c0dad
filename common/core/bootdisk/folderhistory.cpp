// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bootdisk/folderhistory.h"

#include <algorithm>

void FolderHistory::Load(HistoryStore& store) {
    // Loading stops at the first empty value or after kMaxLoaded values, so entries past a gap are
    // not read.
    m_entries.clear();
    for (std::size_t i = 0; i < kMaxLoaded; ++i) {
        std::string value = store.Read(Name(i));
        if (value.empty()) {
            break;
        }
        m_entries.push_back(std::move(value));
    }
}

void FolderHistory::Save(HistoryStore& store, const std::string& text) {
    // Duplicates are found by exact comparison, case included.
    if (!text.empty() && std::find(m_entries.begin(), m_entries.end(), text) == m_entries.end()) {
        m_entries.push_back(text);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        store.Write(Name(i), m_entries[i]);
    }
    // The empty value after the last entry ends the next Load. With three entries, names 0 to 2
    // hold them and name 3 is cleared.
    store.Write(Name(m_entries.size()), std::string());
}

void FolderHistory::Remove(std::size_t index) {
    // Removal changes only the entries in memory; the store changes at the next Save.
    if (index < m_entries.size()) {
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
}
