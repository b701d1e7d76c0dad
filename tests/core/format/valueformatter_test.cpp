// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/format/valueformatter.h"

#include "support/tempdir.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Size changes unit at exact powers of 1024, so 1048575 is still 1024.00 kB. With FloppyFlag set
// it shows whole kB, and 1474560 / 1024 = 1440. Duration keeps hours modulo 24: 90000 s is 25 h
// and shows 01:00:00.
TEST(ValueFormatterTest, Texts) {
    CValueFormatter normal;
    CValueFormatter floppy;
    floppy.FloppyFlag = 1;
    struct Case {
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {normal.Size(0), "0 B"},
        {normal.Size(1023), "1023 B"},
        {normal.Size(1024), "1.00 kB"},
        {normal.Size(1048575), "1024.00 kB"},
        {normal.Size(1048576), "1.00 MB"},
        {normal.Size(68608573), "65.43 MB"},
        {normal.Size(1073741824), "1.00 GB"},
        {normal.Size(1099511627776ull), "1.00 TB"},
        {normal.Size(1125899906842624ull), "1.00 PB"},
        {normal.Size(1474560), "1.41 MB"},
        {floppy.Size(1474560), "1440 kB"},
        {floppy.Size(1000), "1000 B"},
        {floppy.Size(1535), "1 kB"},
        {CValueFormatter::Speed(1000), "1000 B/s"},
        {CValueFormatter::Speed(1536), "1.5 kB/s"},
        {CValueFormatter::Speed(751616), "734.0 kB/s"},
        {CValueFormatter::Speed(3ull << 30), "3.0 GB/s"},
        {CValueFormatter::Grouped(0), "0"},
        {CValueFormatter::Grouped(999), "999"},
        {CValueFormatter::Grouped(1000), "1 000"},
        {CValueFormatter::Grouped(2880), "2 880"},
        {CValueFormatter::Grouped(156253342), "156 253 342"},
        {CValueFormatter::Hex(0), "0x00000000"},
        {CValueFormatter::Hex(0x6A4F6D3A), "0x6A4F6D3A"},
        {CValueFormatter::Number(2880), "2880"},
        {CValueFormatter::Real(24.43f), "24.430000"},
        {CValueFormatter::WholePercent(100), "100 %"},
        {CValueFormatter::Percent(53.2345), "53.23 %"},
        {CValueFormatter::ByteCount(32256), "32 256 bytes"},
        {CValueFormatter::YesNo(1), "Yes"},
        {CValueFormatter::YesNo(0), "No"},
        {CValueFormatter::Duration(3723), "01:02:03"},
        {CValueFormatter::Duration(90000), "01:00:00"},
        {CValueFormatter::Duration(0), "00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

// Texts for users follow the locale's decimal separator; numbers for files never do.
TEST(ValueFormatterTest, LocaleDecidesSeparatorOfShownTextsOnly) {
    // A private German locale, so the test does not depend on what the machine has generated.
    TempDir dir;
    // localedef builds the locale into the temporary directory with its output discarded, and the
    // test is skipped where the tool fails.
    std::string command = "localedef -i de_DE -f UTF-8 " + dir.File("de_DE.UTF-8") + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "localedef cannot build a German locale here";
    }
    // LOCPATH makes setlocale find de_DE.UTF-8 in that directory.
    setenv("LOCPATH", dir.Path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    CValueFormatter f;
    std::string shown = f.Size(68608573);
    std::string speed = CValueFormatter::Speed(1536);
    std::string percent = CValueFormatter::Percent(53.2345);
    std::string stored = CValueFormatter::Real(24.43f);
    // The texts are taken while the German locale is set and checked only after LC_NUMERIC is back
    // to C and LOCPATH is unset. That way a failing expectation leaves no German locale behind for
    // later tests.
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(shown, "65,43 MB");
    EXPECT_EQ(speed, "1,5 kB/s");
    EXPECT_EQ(percent, "53,23 %");
    // Real gives six decimals with a point even while the German locale was set.
    EXPECT_EQ(stored, "24.430000");
    EXPECT_EQ(CValueFormatter::Grouped(1234567), "1 234 567"); // always a plain space
}

TEST(ValueFormatterTest, DateTimeUsesLocalTime) {
    // Local time differs between machines, so the test checks only for a non-empty text that
    // contains a parenthesis.
    EXPECT_FALSE(CValueFormatter::DateTime(1700000000).empty());
    EXPECT_NE(CValueFormatter::DateTime(1700000000).find('('), std::string::npos);
}

} // namespace
