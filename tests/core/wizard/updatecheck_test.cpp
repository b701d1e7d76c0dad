// SPDX-License-Identifier: GPL-3.0-or-later
// The update document a self-extracting image file's author publishes: its
// reading, the version rules and what the wizard does with the answer.
#include "core/wizard/updatecheck.h"

#include "core/errors/stringtable.h"
#include "core/settings/selfexesettings.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateVersionTest, OrdersVersionsByTheirFirstFourPieces) {
    struct Case {
        const char* version;
        std::uint64_t number;
    };
    const Case cases[] = {
        {"1.0", 0x0001'0000'0000'0000},
        {"1.0.0.0", 0x0001'0000'0000'0000},
        {"1.27.162.0", 0x0001'001B'00A2'0000},
        {"1.2.3.4.5", 0x0001'0002'0003'0004}, // the fifth piece is ignored
        {"1..2", 0x0001'0002'0000'0000},      // an empty piece is skipped
        {".5", 0x0005'0000'0000'0000},
        {"256.0", 0}, // each piece keeps its low 8 bits
        {"1.256", 0x0001'0000'0000'0000},
        {"1.257", 0x0001'0001'0000'0000},
        {"x.y", 0},                            // no digits read as 0
        {"2beta.3rc1", 0x0002'0003'0000'0000}, // text after the digits is ignored
        {"", 0},
        {"-1", 0x00FF'0000'0000'0000},
    };
    // Empty pieces are skipped rather than counted as zero, so ".5" puts 5 in the top field.
    // "1.256" equals "1.0" because 256 is cut to 0.
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateVersionNumber(c.version), c.number) << c.version;
    }
    // A later piece only matters when the earlier ones tie, so 1.2 beats 1.1.9.9. Pieces compare
    // as numbers, not as text, so 1.10 beats 1.2.
    EXPECT_GT(UpdateVersionNumber("1.2"), UpdateVersionNumber("1.1.9.9"));
    EXPECT_GT(UpdateVersionNumber("1.10"), UpdateVersionNumber("1.2"));
}

// The document is read line by line, and CR and LF both end a line. Lines starting with # are
// comments, and blanks around a whole line are trimmed. Keys match whatever their letter case, and
// lines without "=" or with an unknown key are dropped. A later line for the same key replaces the
// earlier one.
TEST(UpdateDocumentTest, ReadsKeysByTheLineRules) {
    const UpdateDocument d = ParseUpdateDocument("# a comment\r\n"
                                                 "#LATESTVERSION=9.0\n"
                                                 "  latestversion=2.0  \r\r\n"
                                                 "no equals sign here\n"
                                                 "WindowTitle=Version #VERSION# is out\n"
                                                 "FORCEUPDATE=1 please\n"
                                                 "DOWNLOADURL=https://example.org/a=b\n"
                                                 "UNKNOWN=ignored\n"
                                                 "DOWNLOADTEXT=first\n"
                                                 "DOWNLOADTEXT=second");
    ASSERT_TRUE(d.LATESTVERSION.has_value());
    EXPECT_EQ(*d.LATESTVERSION, "2.0");
    // FORCEUPDATE takes only its leading digits, so "1 please" counts as 1.
    EXPECT_EQ(d.FORCEUPDATE, 1);
    EXPECT_EQ(d.WINDOWTITLE, "Version #VERSION# is out");
    EXPECT_EQ(d.DOWNLOADURL, "https://example.org/a=b"); // split at the first "=" only
    EXPECT_EQ(d.DOWNLOADTEXT, "second");                 // the last line wins
}

// Only the whole line is trimmed, not each side of the "=". A blank before it stays in the key,
// and a blank after it stays at the start of the value.
TEST(UpdateDocumentTest, BlanksAroundTheEqualsSignBelongToKeyAndValue) {
    const UpdateDocument d = ParseUpdateDocument("LATESTVERSION = 2.0\nWINDOWINFO= spaced ");
    EXPECT_FALSE(d.LATESTVERSION.has_value()); // the key "LATESTVERSION " is unknown
    EXPECT_EQ(d.WINDOWINFO, " spaced");        // the line's end is trimmed, not the value's start
}

// MakeUpdateOffer puts LATESTVERSION in place of every #VERSION# in the title, information, link
// text and link address. It also turns the two characters backslash and n into a line break, but
// only the information text is shown with one here.
TEST(UpdateDocumentTest, OfferFillsInTheVersionAndBreaksLines) {
    UpdateDocument d;
    d.LATESTVERSION = "2.1";
    d.WINDOWTITLE = "#VERSION# for #VERSION#";
    d.WINDOWINFO = "Version #VERSION# is out.\\nGet it now.";
    d.DOWNLOADTEXT = "Get #VERSION#";
    d.DOWNLOADURL = "https://example.org/file-#VERSION#.exe";
    const UpdateOffer offer = MakeUpdateOffer(d);
    EXPECT_EQ(offer.latestVersion, "2.1");
    EXPECT_EQ(offer.title, "2.1 for 2.1");
    EXPECT_EQ(offer.information, "Version 2.1 is out.\nGet it now.");
    EXPECT_EQ(offer.linkText, "Get 2.1");
    EXPECT_EQ(offer.linkAddress, "https://example.org/file-2.1.exe");

    // A version that itself holds the tag is put in once, not again and again.
    d.LATESTVERSION = "#VERSION#";
    EXPECT_EQ(MakeUpdateOffer(d).title, "#VERSION# for #VERSION#");
}

TEST(UpdateRequestUrlTest, AcceptsWebAddressesOnly) {
    struct Case {
        const char* infoUrl;
        const char* url; // nullptr: refused
    };
    const Case cases[] = {
        {"http://example.org/updateinfo.cgi", "http://example.org/updateinfo.cgi"},
        {"HTTP://Example.org/u.txt?x=1", "http://Example.org/u.txt?x=1"},
        {"example.org/u.txt", "http://example.org/u.txt"}, // the scheme may be left out
        {"https://example.org/u.txt", "https://example.org/u.txt"},
        {"http://127.0.0.1:8080/u", "http://127.0.0.1:8080/u"}, // a port is honoured
        {"http://[::1]:81/u", "http://[::1]:81/u"},
        {"http://example.org", nullptr},  // no path
        {"http:///u", nullptr},           // no host
        {"ftp://example.org/u", nullptr}, // another scheme
        {"file:///etc/passwd", nullptr},
        {"http://user:pw@example.org/u", nullptr}, // no user information
        {"http://example.org:/u", nullptr},
        {"http://example.org:99999x/u", nullptr},
        {"http://example.org/a b", nullptr}, // a blank would end the request line
        {"http://example.org/a\r\nX-Evil: 1", nullptr},
        {"", nullptr},
    };
    // A refused address must give an empty optional. The streamed value_or shows what came back
    // instead.
    for (const Case& c : cases) {
        const std::optional<std::string> url = UpdateRequestUrl(c.infoUrl);
        if (c.url) {
            ASSERT_TRUE(url.has_value()) << c.infoUrl;
            EXPECT_EQ(*url, c.url);
        } else {
            EXPECT_FALSE(url.has_value()) << c.infoUrl << " gave " << url.value_or("");
        }
    }
}

// JudgeUpdate's messages come from the string table. Each test therefore runs with the stub's
// table and puts the other table back afterwards.
class JudgeUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { CStringTable::Install(SkerrowStringTable()); }
    void TearDown() override { CStringTable::Install(DravelonStringTable()); }
};

// Each fetch here succeeds, so only the document and the own VERSION decide the outcome. It is
// Available when the latest version's number is higher, NoUpdate when it is not, and Failed when
// no LATESTVERSION is read. The page moves on except after Failed, or after Available with
// FORCEUPDATE=1.
TEST_F(JudgeUpdateTest, OutcomeOfEachDocumentAgainstTheOwnVersion) {
    using K = UpdateOutcome::Kind;
    struct Case {
        const char* ownVersion;
        std::string document;
        K kind;
        PageResult page;
        const char* message; // for Failed and NoUpdate
    };
    const Case cases[] = {
        {"1.0", "LATESTVERSION=1.0", K::NoUpdate, PageResult::Next, "There are no updates available!"},
        {"1.0", "LATESTVERSION=1.0.0.1", K::Available, PageResult::Next, ""},
        {"1.10", "LATESTVERSION=1.2", K::NoUpdate, PageResult::Next, "There are no updates available!"},
        {"1.0", "LATESTVERSION=1.256", K::NoUpdate, PageResult::Next, "There are no updates available!"},
        {"1.0", "LATESTVERSION=2.0\nFORCEUPDATE=1", K::Available, PageResult::Stay, ""},
        {"1.0", "LATESTVERSION=2.0\nFORCEUPDATE=0", K::Available, PageResult::Next, ""},
        {"1.0", "LATESTVERSION=2.0\nFORCEUPDATE=yes", K::Available, PageResult::Next,
         ""}, // not a number: off
        {"3.0", "LATESTVERSION=2.0\nFORCEUPDATE=1", K::NoUpdate, PageResult::Next,
         "There are no updates available!"},
        // Not update information: no latest version, or binary bytes.
        {"1.0", "", K::Failed, PageResult::Stay,
         "The update information at http://u/i names no latest version."},
        {"1.0", "just some text\nwithout keys", K::Failed, PageResult::Stay,
         "The update information at http://u/i names no latest version."},
        {"1.0", std::string("\x89PNG\0LATESTVERSION=9.0", 21), K::Failed, PageResult::Stay,
         "The update information at http://u/i names no latest version."},
        {"x.y", "LATESTVERSION=0.0.0.1", K::Available, PageResult::Next, ""},
    };
    for (const Case& c : cases) {
        CSelfExeSettings settings;
        settings.VERSION = c.ownVersion;
        settings.INFOURL = "http://u/i";
        UpdateFetch fetch;
        fetch.ok = true;
        fetch.document = c.document;
        const UpdateOutcome outcome = JudgeUpdate(fetch, settings);
        EXPECT_EQ(outcome.kind, c.kind) << c.document;
        EXPECT_EQ(outcome.page, c.page) << c.document;
        // The message is compared only for Failed and NoUpdate; an Available outcome carries its
        // texts in the offer instead.
        if (c.kind != K::Available) {
            EXPECT_EQ(outcome.message, c.message) << c.document;
        }
    }
}

// A fetch not marked ok gives Failed with the fetch's own error text as the message. It stays on
// the page even with default settings.
TEST_F(JudgeUpdateTest, FailedFetchStaysWithItsText) {
    CSelfExeSettings settings;
    UpdateFetch fetch;
    fetch.error = "Not Found";
    const UpdateOutcome outcome = JudgeUpdate(fetch, settings);
    EXPECT_EQ(outcome.kind, UpdateOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message, "Not Found");
    EXPECT_EQ(outcome.page, PageResult::Stay);
}

// An Available outcome carries the offer built from the document, with #VERSION# and the escaped
// line break filled in. The brace list gives the version, title, information, link text and link
// address, in the order the offer test above names them.
TEST_F(JudgeUpdateTest, AvailableOfferCarriesTheDocumentsTexts) {
    CSelfExeSettings settings;
    settings.VERSION = "1.0";
    UpdateFetch fetch;
    fetch.ok = true;
    fetch.document = "LATESTVERSION=1.5\nWINDOWTITLE=New #VERSION#\nWINDOWINFO=a\\nb\n"
                     "DOWNLOADTEXT=Get it\nDOWNLOADURL=https://example.org/#VERSION#";
    const UpdateOutcome outcome = JudgeUpdate(fetch, settings);
    ASSERT_EQ(outcome.kind, UpdateOutcome::Kind::Available);
    EXPECT_EQ(outcome.offer, (UpdateOffer{"1.5", "New 1.5", "a\nb", "Get it", "https://example.org/1.5"}));
}

} // namespace
