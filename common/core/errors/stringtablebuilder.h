// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messageid.h"
#include "core/errors/stringtable.h"

#include <array>
#include <cstddef>
#include <string_view>

// The text of each shared message as the message list gives it, indexed by its
// `Msg` value; empty where each program words the message itself.
inline constexpr std::string_view kSharedMessageTexts[] = {{}, // Msg::None
#define DRAVELON_MESSAGE_TEXT(name, text) text,
                                                           DRAVELON_SHARED_MESSAGES(DRAVELON_MESSAGE_TEXT)
#undef DRAVELON_MESSAGE_TEXT
};
static_assert(std::size(kSharedMessageTexts) == static_cast<std::size_t>(Msg::Count));

// A program's number for one shared message, with the program's own text where
// the message list leaves the wording to each program.
struct SharedMessageNumber {
    Msg id;
    int number;
    std::string_view ownText = {};
};

// A text that only the program's own user interface shows, found by its number.
struct OwnMessage {
    int number;
    std::string_view text;
};

namespace string_table_detail {

// A throw here is reached only while the compiler evaluates a program's table,
// where it stops the build on the line that says what is wrong.
constexpr StringTableEntry SharedEntry(const SharedMessageNumber& message) {
    if (message.id == Msg::None || message.id >= Msg::Count) {
        throw "a program numbers a message that is not in the message list";
    }
    std::string_view listed = kSharedMessageTexts[static_cast<std::size_t>(message.id)];
    if (!listed.empty() && !message.ownText.empty()) {
        throw "both programs word this message alike: its text belongs in the message list only";
    }
    if (listed.empty() && message.ownText.empty()) {
        throw "each program words this message itself: give the program's text with its number";
    }
    return {message.number, message.id, listed.empty() ? message.ownText : listed};
}

} // namespace string_table_detail

// A program's string table entries, composed while compiling: its numbers of the
// shared messages with their texts, followed by its own messages.
template <std::size_t SharedCount>
constexpr std::array<StringTableEntry, SharedCount>
ComposeStringTable(const SharedMessageNumber (&shared)[SharedCount]) {
    std::array<StringTableEntry, SharedCount> entries{};
    for (std::size_t i = 0; i < SharedCount; ++i) {
        entries[i] = string_table_detail::SharedEntry(shared[i]);
    }
    return entries;
}

template <std::size_t SharedCount, std::size_t OwnCount>
consteval std::array<StringTableEntry, SharedCount + OwnCount>
ComposeStringTable(const SharedMessageNumber (&shared)[SharedCount], const OwnMessage (&own)[OwnCount]) {
    std::array<StringTableEntry, SharedCount + OwnCount> entries{};
    std::array<StringTableEntry, SharedCount> sharedEntries = ComposeStringTable(shared);
    for (std::size_t i = 0; i < SharedCount; ++i) {
        entries[i] = sharedEntries[i];
    }
    for (std::size_t i = 0; i < OwnCount; ++i) {
        entries[SharedCount + i] = {own[i].number, Msg::None, own[i].text};
    }
    // Two texts under one number would leave one of them never shown.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[i].number == entries[j].number) {
                throw "two messages of the program have the same number";
            }
        }
    }
    return entries;
}
