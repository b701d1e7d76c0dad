// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/progresstexts.h"

#include "core/format/progresscounter.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressTextsTest, StatusLineByOperationEventAndPhase) {
    using E = ProgressEvent;
    using C = OperationCode;
    // One row per operation, event and phase: StatusText picks the line from all three.
    struct Case {
        C code;
        E event;
        std::uint32_t phase;
        // An empty expected text is how the table checks that the status line is left alone.
        const char* expected; // "" leaves the status line alone
    };
    // For a secure erase, phases 0 to 3 map to passes 1 to 4 of 4, and phase 4 gives no text.
    // Phase 3 of a disk write, the final update of a disk write and the Starting and Succeeded
    // events of any operation also give none.
    const Case cases[] = {
        {C::ReadDisk, E::BlockDone, 0, "Reading from X"},
        {C::ReadDisk, E::FinalUpdate, 0, "Reading from X"},
        {C::WriteDisk, E::BlockDone, kPhaseWriting, "Writing to X"},
        {C::WriteDisk, E::BlockDone, kPhaseFormatting, "Formatting X"},
        {C::WriteDisk, E::BlockDone, kPhaseVerifying, "Verifying X"},
        {C::WriteDisk, E::BlockDone, 3, ""},
        {C::WriteDisk, E::FinalUpdate, 0, ""},
        {C::ConvertImage, E::BlockDone, 0, "Writing to X"},
        {C::ConvertImage, E::FinalUpdate, 0, "Writing to X"},
        {C::CheckImage, E::BlockDone, 0, "Checking file X"},
        {C::CheckImage, E::FinalUpdate, 0, "Checking file X"},
        {C::EraseDisk, E::BlockDone, 0, "Erasing content of X"},
        {C::EraseDisk, E::FinalUpdate, 0, "Erasing content of X"},
        {C::SecureEraseDisk, E::BlockDone, 0, "Erasing content of X (pass 1 of 4)"},
        {C::SecureEraseDisk, E::BlockDone, 3, "Erasing content of X (pass 4 of 4)"},
        {C::SecureEraseDisk, E::BlockDone, 4, ""},
        {C::SecureEraseDisk, E::FinalUpdate, 0, ""},
        {C::ReadDisk, E::Starting, 0, ""},
        {C::ReadDisk, E::Succeeded, 0, ""},
    };
    for (const Case& c : cases) {
        // On failure the operation code, event and phase are printed as numbers to show which row
        // failed.
        EXPECT_EQ(StatusText(c.code, "X", c.event, c.phase), c.expected)
            << static_cast<int>(c.code) << "/" << static_cast<int>(c.event) << "/" << c.phase;
    }
}

// A counter started with 1 as the third argument of StartAt has its figures shown in whole
// kilobytes of 1024 bytes.
TEST(ProgressTextsTest, FiguresOfAFloppyCounterUseWholeKilobytes) {
    ProgressCounter counter;
    // 1474560 bytes is 1440 kB, a 1.44 MB floppy.
    counter.StartAt(500, 1474560, 1);
    // Half of the total, so the percentage is 50 and the byte figure is 737280 / 1024 = 720 kB.
    counter.Add(737280);
    ProgressDisplay display;
    // SetFigures fills only the figures: a status set beforehand must stay as it was.
    display.status = "kept";
    SetFigures(display, counter, 2499); // 2000 ms elapsed
    EXPECT_EQ(display.status, "kept");
    EXPECT_EQ(display.percent, 50u);
    EXPECT_EQ(display.caption, "Progress [50 %]");
    EXPECT_EQ(display.completed, "720 kB of 1440 kB");
    // 737280 bytes in 2000 ms is 368640 B/s, and 368640 / 1024 is 360.0 kB/s.
    EXPECT_EQ(display.speed, "360.0 kB/s");
    EXPECT_EQ(display.time, "00:00:02 elapsed / 00:00:01 remaining");
}

// A counter with nothing added must not give a zero speed that the remaining time is then divided
// by.
TEST(ProgressTextsTest, NothingMovedYet) {
    ProgressCounter counter;
    // 3000 bytes is 3000 / 1024 = 2.93 kB.
    counter.StartAt(0, 3000, 0);
    ProgressDisplay display;
    // 1999 ms elapsed is shown as 00:00:02, and the remaining 3000 bytes at 1 byte a second are
    // 3000 s, which is 00:50:00.
    SetFigures(display, counter, 1999);
    EXPECT_EQ(display.percentText, "0 %");
    EXPECT_EQ(display.completed, "0 B of 2.93 kB");
    EXPECT_EQ(display.speed, "0 B/s");
    // No speed: the remaining time is the bytes left divided by 1.
    EXPECT_EQ(display.time, "00:00:02 elapsed / 00:50:00 remaining");
}

} // namespace
