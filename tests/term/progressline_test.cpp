// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/progressline.h"

#include "support/capture.h"

#include <gtest/gtest.h>

namespace {

const std::string kRedraw = "\r\x1b[K";

ProgressDisplay Reading(std::uint64_t percent) {
    ProgressDisplay display;
    display.status = "Reading from /dev/sdb";
    display.percent = percent;
    display.percentText = std::to_string(percent) + " %";
    display.caption = "Progress [" + display.percentText + "]";
    display.completed = "1.20 GB of 3.00 GB";
    display.speed = "34.5 MB/s";
    display.time = "00:00:35 elapsed / 00:00:52 remaining";
    return display;
}

TEST(ProgressLineTest, FormatJoinsTheTextsThatExist) {
    EXPECT_EQ(
        ProgressLine::Format(Reading(45)),
        "Reading from /dev/sdb  45 %  1.20 GB of 3.00 GB  34.5 MB/s  00:00:35 elapsed / 00:00:52 remaining");
    ProgressDisplay preparing;
    preparing.status = "Preparing...";
    EXPECT_EQ(ProgressLine::Format(preparing), "Preparing...");
}

TEST(ProgressLineTest, FitToColumnsCountsCharactersNotBytes) {
    struct Case {
        std::string text;
        int columns;
        std::string expected;
    };
    const Case cases[] = {
        {"abcdef", 0, "abcdef"}, {"abcdef", 7, "abcdef"},
        {"abcdef", 6, "abcde"},  {"abcdef", 1, ""},
        {"Größe", 4, "Grö"},     {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3, "\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressLine::FitToColumns(c.text, c.columns), c.expected) << c.text << " " << c.columns;
    }
}

TEST(ProgressLineTest, TerminalRedrawsAtMostTenTimesASecond) {
    Capture out;
    std::uint32_t clock = 5000;
    ProgressLine line(
        out.Fd(), true, [] { return 0; }, [&] { return clock; });

    line.Show(Reading(1)); // first state: drawn at once
    EXPECT_EQ(out.Take(), kRedraw + ProgressLine::Format(Reading(1)));
    clock = 5050;
    line.Show(Reading(2)); // 50 ms later: kept
    clock = 5099;
    line.Idle();
    EXPECT_EQ(out.Take(), "");
    clock = 5100;
    line.Idle(); // its time has come
    EXPECT_EQ(out.Take(), kRedraw + ProgressLine::Format(Reading(2)));
    line.Idle(); // nothing new
    clock = 5300;
    line.Idle();
    EXPECT_EQ(out.Take(), "");

    // A burst of states within 100 ms gives one draw, of the newest.
    for (std::uint32_t i = 0; i < 50; ++i) {
        clock = 5300 + i;
        line.Show(Reading(10 + i));
    }
    const std::string burst = out.Take();
    EXPECT_EQ(Occurrences(burst, kRedraw), 1u);
    EXPECT_NE(burst.find("10 %"), std::string::npos);
    clock = 5400;
    line.Idle();
    EXPECT_EQ(out.Take(), kRedraw + ProgressLine::Format(Reading(59)));

    // Finish draws the last state at once and ends the line.
    clock = 5410;
    line.Show(Reading(100));
    line.Finish();
    EXPECT_EQ(out.Take(), kRedraw + ProgressLine::Format(Reading(100)) + "\n");
    line.Finish();
    EXPECT_EQ(out.Take(), "");
}

TEST(ProgressLineTest, ClearMakesRoomAndTheLineComesBack) {
    Capture out;
    std::uint32_t clock = 0;
    ProgressLine line(
        out.Fd(), true, [] { return 30; }, [&] { return clock; });
    line.Show(Reading(45));
    EXPECT_EQ(out.Take(), kRedraw + ProgressLine::Format(Reading(45)).substr(0, 29));
    line.Clear();
    EXPECT_EQ(out.Take(), kRedraw);
    line.Clear(); // nothing drawn any more
    EXPECT_EQ(out.Take(), "");
    // The old figures do not come back below the message; the next ones do.
    clock = 100;
    line.Idle();
    EXPECT_EQ(out.Take(), "");
    line.Show(Reading(46));
    EXPECT_EQ(Occurrences(out.Take(), kRedraw), 1u);
}

// A message that ends an operation (its error) is the last thing written: the
// progress line is not drawn again below it, on a terminal or in a log.
TEST(ProgressLineTest, NothingAfterTheMessageThatEndedTheOperation) {
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "log");
        Capture out;
        std::uint32_t clock = 0;
        ProgressLine line(
            out.Fd(), terminal, [] { return 0; }, [&] { return clock; });
        line.Show(Reading(10));
        clock = 50;
        line.Show(Reading(20)); // not drawn yet on a terminal; a log has its status
        out.Take();
        line.Clear();
        out.Take();
        clock = 500;
        line.Idle();
        line.Finish();
        EXPECT_EQ(out.Take(), "");
    }
}

TEST(ProgressLineTest, OutputThatIsNoTerminalGetsALinePerStatus) {
    Capture out;
    std::uint32_t clock = 0;
    ProgressLine line(out.Fd(), false, {}, [&] { return clock; });
    ProgressDisplay preparing;
    preparing.status = "Preparing...";
    line.Show(preparing);
    for (std::uint64_t p = 0; p <= 100; p += 10) {
        clock += 1000;
        line.Show(Reading(p));
    }
    ProgressDisplay finishing = Reading(100);
    finishing.status = "Finishing...";
    line.Show(finishing);
    line.Finish();
    EXPECT_EQ(out.Take(), "Preparing...\n" + ProgressLine::Format(Reading(0)) + "\n" +
                              ProgressLine::Format(finishing) + "\n");

    // A status shown again with new figures (the final update after a cancel)
    // gives no second line, also not at the end.
    line.Show(finishing);
    ProgressDisplay later = finishing;
    later.completed = "3.00 GB of 3.00 GB";
    line.Show(later);
    line.Finish();
    EXPECT_EQ(out.Take(), ProgressLine::Format(finishing) + "\n");
}

} // namespace
