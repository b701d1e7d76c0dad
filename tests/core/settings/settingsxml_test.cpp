// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingsxml.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

// ParseLeadingInteger skips leading white space, takes one optional sign and then digits up to the
// first other character, and gives 0 when no digit follows. Values beyond the 64-bit range stop at
// its limits instead of wrapping.
TEST(SettingsXmlTest, NumbersAreReadLikeAtol) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"  \t7", 7},
        {"+5", 5},
        {"-1", -1},
        {"4294967295", 4294967295LL},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLeadingInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

} // namespace
