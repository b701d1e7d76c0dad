// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingsxml.h"

#include <limits>

std::int64_t ParseLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    // The blanks skipped are the space and the characters from tab through carriage return.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::uint64_t kPositiveLimit = std::numeric_limits<std::int64_t>::max();
    // A negative number may reach 2^63, one more than the largest positive int64.
    const std::uint64_t limit = negative ? kPositiveLimit + 1 : kPositiveLimit;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tests whether magnitude * 10 + digit would pass the limit without computing it. For
        // example, twenty 9s stop here and give the limit, so the result saturates at the int64
        // maximum.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<std::int64_t>(magnitude);
    }
    // -2^63 cannot be formed by negating an int64, so that one value is returned directly.
    return magnitude == kPositiveLimit + 1 ? std::numeric_limits<std::int64_t>::min()
                                           : -static_cast<std::int64_t>(magnitude);
}
