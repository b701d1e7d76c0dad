// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/stringtable.h"

#include <atomic>

namespace {
// Current returns this empty table until Install runs. Lookups made before start-up then give
// empty text and number 0, never a dangling reference.
const CStringTable kEmptyTable("", {});
// Only the address is kept. An installed table must outlive every later Current call. The release
// store in Install pairs with the acquire load in Current, so a reader sees the table fully built.
std::atomic<const CStringTable*> g_current{&kEmptyTable};
} // namespace

CStringTable::CStringTable(std::string_view programName, std::span<const StringTableEntry> entries)
    : m_programName(programName), m_entries(entries) {
    // Builds the index by Msg once. For a duplicated id the first entry wins. Entries with
    // Msg::None, and ids past the array, stay reachable only through Text(int).
    for (const StringTableEntry& entry : m_entries) {
        auto index = static_cast<std::size_t>(entry.id);
        if (entry.id != Msg::None && index < m_byId.size() && !m_byId[index]) {
            m_byId[index] = &entry;
        }
    }
}

std::string_view CStringTable::Text(int number) const {
    // Linear scan in entry order. With duplicate numbers the earlier entry answers.
    for (const StringTableEntry& entry : m_entries) {
        if (entry.number == number) {
            return entry.text;
        }
    }
    return {};
}

std::string_view CStringTable::Text(Msg id) const {
    auto index = static_cast<std::size_t>(id);
    return index < m_byId.size() && m_byId[index] ? m_byId[index]->text : std::string_view();
}

int CStringTable::Number(Msg id) const {
    auto index = static_cast<std::size_t>(id);
    return index < m_byId.size() && m_byId[index] ? m_byId[index]->number : 0;
}

const CStringTable& CStringTable::Current() {
    return *g_current.load(std::memory_order_acquire);
}

void CStringTable::Install(const CStringTable& table) {
    g_current.store(&table, std::memory_order_release);
}
