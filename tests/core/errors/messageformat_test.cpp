// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/messageformat.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageFormatTest, Conversions) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    // %I64u takes a 64-bit value and %% prints one percent sign. A number given for %s is printed
    // as digits, and a conversion with no argument left prints nothing. An unknown conversion or a
    // lone trailing % is dropped. Argument text is copied as it is and never scanned for
    // conversions.
    const Case cases[] = {
        {"sector 18446744073709551615", FormatMessageText("sector %I64u", {UINT64_MAX})},
        {"-5 and 7", FormatMessageText("%d and %u", {-5, 7u})},
        {"0x0000BEEF", FormatMessageText("0x%08X", {0xBEEFu})},
        {"1.50 kB", FormatMessageText("%.2f kB", {1.5})},
        {"50 %", FormatMessageText("%d %%", {50})},
        {"[  ab]", FormatMessageText("[%4s]", {"ab"})},
        {"name 42", FormatMessageText("name %s", {42})},     // a number for %s
        {"missing: ", FormatMessageText("missing: %s", {})}, // no argument left
        {"a%zb", FormatMessageText("a%%zb", {})},
        {"odd  end", FormatMessageText("odd %y end", {"unused"})}, // unknown conversion dropped
        {"trailing ", FormatMessageText("trailing %", {})},
        {"%s in text", FormatMessageText("%s in text", {"%s"})}, // arguments are not formats
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(MessageFormatTest, LongResultsAreCutAtACharacterBoundary) {
    std::string longName(2000, 'x');
    std::string text = FormatMessageText("Failed to open %s.", {longName});
    // Every result is cut to at most kMaxMessageLength bytes.
    EXPECT_EQ(text.size(), kMaxMessageLength);

    // A two-byte character straddling the limit is dropped whole.
    std::string name(kMaxMessageLength - 1, 'y');
    // The name is kMaxMessageLength - 1 bytes of 'y' followed by a two-byte UTF-8 sequence, so the
    // whole is one byte over the limit. Cutting at the limit would split the character, so both of
    // its bytes go and kMaxMessageLength - 1 bytes remain.
    name += "\xC3\xA9";
    text = FormatMessageText("%s", {name});
    EXPECT_EQ(text, std::string(kMaxMessageLength - 1, 'y'));
}

} // namespace
