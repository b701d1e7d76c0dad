// SPDX-License-Identifier: GPL-3.0-or-later
// The bodies and addresses sent to the maker's server, the reading of its
// answer and the weekly rule, byte for byte and at their edges.
#include "dravelon/web/webforms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using webforms::CommentEncode;
using webforms::FormEncode;
using webforms::LatestVersion;
using webforms::SystemValue;

// One table row: a label printed on failure, the raw input and the exact encoded text expected.
struct EncodeCase {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(WebForms, FormValuesReachTheServerAsTyped) {
    // Only letters, digits and -._~ pass unchanged; each other byte becomes % and two upper-case
    // hex digits, so a blank gives %20 and the two UTF-8 bytes of é give %C3%A9.
    const EncodeCase cases[] = {
        {"letters, digits and -._~ stay", "Az09-._~", "Az09-._~"},
        {"a blank", "A bug", "A%20bug"},
        {"form separators", "a&b=c+d", "a%26b%3Dc%2Bd"},
        {"percent", "100%", "100%25"},
        {"address characters", "me@example.org/x?y#z", "me%40example.org%2Fx%3Fy%23z"},
        {"UTF-8 bytes", "caf\xC3\xA9", "caf%C3%A9"},
        {"control characters", std::string("a\tb\x01", 4), "a%09b%01"},
        {"empty", "", ""},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(FormEncode(c.input), c.expected) << c.what;
    }
}

TEST(WebForms, CommentLineBreaksArriveAsEncodedReturnAndRawLineFeed) {
    // Each line break (a line feed, a carriage return with a line feed, or a lone carriage return)
    // becomes one %0D followed by a raw line feed, and the text between is form-encoded; "a\r\nb"
    // gives "a%0D\nb".
    const EncodeCase cases[] = {
        {"two lines", "a\nb", "a%0D\nb"},
        {"a carriage return and line feed is one break", "a\r\nb", "a%0D\nb"},
        {"a lone carriage return", "a\rb", "a%0D\nb"},
        {"an empty line between", "a\n\nb", "a%0D\n%0D\nb"},
        {"a break at the end", "a\n", "a%0D\n"},
        {"the text between is encoded", "x y\n&z", "x%20y%0D\n%26z"},
        {"a typed 0x0D0A stays text", "0x0D0A", "0x0D0A"},
        {"one line", "plain", "plain"},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(CommentEncode(c.input), c.expected) << c.what;
    }
}

TEST(WebForms, SystemValuesKeepTheirBlanksButCannotBreakTheForm) {
    // Unlike FormEncode, blanks, slashes and parentheses stay as typed, while &, =, +, %, #,
    // control bytes and bytes above ASCII are still percent-encoded.
    const EncodeCase cases[] = {
        {"a distribution name", "Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux 12 (bookworm)"},
        {"form separators", "a&b=c+d%e#f", "a%26b%3Dc%2Bd%25e%23f"},
        {"control characters", "tab\there\n", "tab%09here%0A"},
        {"bytes above ASCII", "\xC3\xA9", "%C3%A9"},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(SystemValue(c.input), c.expected) << c.what;
    }
}

TEST(WebForms, FeedbackBodyHoldsEveryFieldInOrder) {
    webforms::FeedbackFields fields;
    fields.about = "A bug";
    fields.problem = "Annoying";
    fields.used = "Both at home and work";
    // Blanks and the line feed around the address are expected to be cut before encoding, leaving
    // only + and @ to be encoded.
    fields.email = "  me+dravelon@example.org \n";
    // The leading blank and tab and the two trailing line feeds are dropped, while the inner
    // carriage return and line feed become %0D and a raw line feed.
    fields.comment = " \tCrash & burn: 100% sure\r\nsecond line\n\n";
    const webforms::SystemFields system{"Linux", "6.1", "0", "en_US", "Debian GNU/Linux 12 (bookworm)"};
    // The expected body starts with fixed action, protocol, name and version fields, then the five
    // system values in the order they were given, then the form fields; the system values keep
    // their blanks.
    EXPECT_EQ(webforms::FeedbackBody(fields, system),
              "Action=Feedback&Protocol=1.0&app_name=Dravelon&app_version=1.3.1&ostype=Linux&version=6.1"
              "&build=0&langid=en_US&additional=Debian GNU/Linux 12 (bookworm)&about=A%20bug&problem=Annoying"
              "&used=Both%20at%20home%20and%20work&email=me%2Bdravelon%40example.org"
              "&comment=Crash%20%26%20burn%3A%20100%25%20sure%0D\nsecond%20line");
}

TEST(WebForms, SupportAddressCarriesItsQuery) {
    // The expected address is the base with the script path and the query appended, with no slash
    // added between them.
    EXPECT_EQ(webforms::SupportAddress("http://www.example.org"),
              "http://www.example.org/cgi-bin/pwxp.cgi?Action=OnlineSupport&Protocol=1.0&Application=Dravelon"
              "&Version=1.3.1");
}

TEST(WebForms, LatestVersionIsReadFromTheFirstTenLines) {
    struct Case {
        const char* what;
        std::string answer;
        std::optional<std::string> version;
        // A version is offered only when one was found and it differs from the program's own
        // 1.3.1, so an older 1.3.0 is offered too.
        bool offered; // whether the user is told about it
    };
    // Nine lines put the marker on the tenth line, which is still read; the extra "10\n" pushes it
    // to the eleventh, which is not.
    const std::string nineLines = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
    const Case cases[] = {
        {"lower-case markers around the own version", "<html><latest>1.3.1</latest></html>", "1.3.1", false},
        {"an older version counts", "<html>\n<LATEST>1.3.0</LATEST>\n</html>\n", "1.3.0", true},
        {"upper-cased", "<LATEST>1.4.0-beta</LATEST>", "1.4.0-BETA", true},
        {"blanks around are cut", "<LATEST> 2.0 </LATEST>", "2.0", true},
        {"lines ending in CR LF", "x\r\n<LATEST>2.0</LATEST>\r\n", "2.0", true},
        {"across lines, markers whole", "<LATEST>\n2.1\n</LATEST>", "2.1", true},
        {"no markers", "<html>nothing new</html>", std::nullopt, false},
        {"only the start marker", "<LATEST>2.0", std::nullopt, false},
        {"end marker first", "</LATEST>2.0<LATEST>", std::nullopt, false},
        {"a marker split over two lines", "<LAT\nEST>2.0</LATEST>", std::nullopt, false},
        {"nothing between", "<LATEST>  </LATEST>", std::nullopt, false},
        {"on the tenth line", nineLines + "<LATEST>2.0</LATEST>", "2.0", true},
        {"on the eleventh line", nineLines + "10\n<LATEST>2.0</LATEST>", std::nullopt, false},
        {"too long for a version", "<LATEST>" + std::string(65, '9') + "</LATEST>", std::nullopt, false},
        {"empty answer", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> version = LatestVersion(c.answer);
        EXPECT_EQ(version, c.version) << c.what;
        // has_value() is checked first, so the version is only dereferenced when one was found.
        EXPECT_EQ(version.has_value() && webforms::DiffersFromProgram(*version), c.offered) << c.what;
    }
}

TEST(WebForms, WeeklyRuleAtItsBoundaries) {
    constexpr std::uint64_t kNow = 1765000000;
    // kAfterWrap is 2^32 + 100, so now no longer fits in 32 bits while the stored time does. For
    // the first wrap case, last is 2^32 - 604700 and the distance from last to now is still
    // exactly 604800.
    constexpr std::uint64_t kAfterWrap = (std::uint64_t{1} << 32) + 100;
    struct Case {
        const char* what;
        std::uint32_t last;
        std::uint64_t now;
        bool due;
    };
    // 604800 is the number of seconds in seven days. The check is due at exactly that distance,
    // not one second before, when nothing was ever recorded (0), and when the stored time lies
    // after now.
    const Case cases[] = {
        {"exactly a week ago", static_cast<std::uint32_t>(kNow - 604800), kNow, true},
        {"a second short of a week", static_cast<std::uint32_t>(kNow - 604799), kNow, false},
        {"just now", static_cast<std::uint32_t>(kNow), kNow, false},
        {"never", 0, kNow, true},
        {"in the future (clock set back)", static_cast<std::uint32_t>(kNow + 1), kNow, true},
        {"a week ago across the 32-bit wrap", static_cast<std::uint32_t>(kAfterWrap - 604800), kAfterWrap,
         true},
        {"short of a week across the wrap", static_cast<std::uint32_t>(kAfterWrap - 604799), kAfterWrap,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webforms::UpdateCheckDue(c.last, c.now), c.due) << c.what;
    }
}

} // namespace
