// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messageid.h"

#include <array>
#include <span>
#include <string_view>

// One message of a program's string table: its number in that program, the
// symbolic name the shared code uses for it (Msg::None for texts that only the
// program's own user interface shows), and its printf-style text.
struct StringTableEntry {
    int number;
    Msg id;
    std::string_view text;
};

// A program's string table. Each program builds one from its own entries and
// installs it at start-up; the shared code then finds its messages through it.
class CStringTable {
public:
    CStringTable(std::string_view programName, std::span<const StringTableEntry> entries);

    std::string_view ProgramName() const { return m_programName; }
    // The text of a message number; empty when the table has no such number.
    std::string_view Text(int number) const;
    // The text and number of a symbolic message; empty text and 0 when absent.
    std::string_view Text(Msg id) const;
    int Number(Msg id) const;
    std::span<const StringTableEntry> Entries() const { return m_entries; }

    // The table of the running program. Before any table is installed, an empty
    // table (every text empty) answers.
    static const CStringTable& Current();
    static void Install(const CStringTable& table);

private:
    std::string_view m_programName;
    std::span<const StringTableEntry> m_entries;
    std::array<const StringTableEntry*, static_cast<std::size_t>(Msg::Count)> m_byId{};
};

// The two programs' tables, defined in resources/strings.
const CStringTable& DravelonStringTable();
const CStringTable& SkerrowStringTable();
