// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where a history keeps its entries: named text values (the settings store's
// key of the history). Reading a missing value gives an empty text.
class HistoryStore {
public:
    virtual ~HistoryStore() = default;
    virtual std::string Read(const std::string& name) = 0;
    virtual void Write(const std::string& name, const std::string& value) = 0;
};

// The entries of an editable combo box with history, as stored: values named
// by the prefix and the entry's position ("Boot Files Path0", "Boot Files
// Path1", ...), ended by the first empty value.
class FolderHistory {
public:
    static constexpr std::size_t kMaxLoaded = 500;

    explicit FolderHistory(std::string prefix) : m_prefix(std::move(prefix)) {}

    // Replaces the entries with the stored ones, at most kMaxLoaded.
    void Load(HistoryStore& store);
    // Adds `text` at the end unless it is empty or an entry is spelt exactly
    // so, then stores every entry and an empty value after the last one.
    void Save(HistoryStore& store, const std::string& text);
    // Removes an entry (the Delete key in the open list); nothing when out of range.
    void Remove(std::size_t index);

    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::string Name(std::size_t index) const { return m_prefix + std::to_string(index); }

    std::string m_prefix;
    std::vector<std::string> m_entries;
};
