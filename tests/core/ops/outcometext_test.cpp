// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/outcometext.h"

#include "core/format/progresscounter.h"

#include <gtest/gtest.h>

namespace {

// Each case sets how the run ended, how many bytes the counter reached and, for writes, which part
// of a drive now holds new data; the test then checks the one sentence OutcomeText builds from
// these.
TEST(OutcomeTextTest, SaysHowItEndedAndWhatTheDriveHoldsNow) {
    struct Case {
        const char* what;
        OperationResult result;
        std::uint64_t done;
        std::optional<OverwrittenPart> overwritten;
        std::string expected;
    };
    // 4u << 20 is 4 194 304 bytes, shown as "4.00 MB"; 1u << 20 is shown as "1.00 MB".
    const std::uint64_t total = 4u << 20;
    const Case cases[] = {
        {"completed: size, time and speed", OperationResult::Completed, total, std::nullopt,
         "Completed: 4.00 MB in 00:00:02 (2.0 MB/s)."},
        {"cancelled read: nothing to say about a drive", OperationResult::Cancelled, 1u << 20, std::nullopt,
         "Cancelled after 1.00 MB of 4.00 MB."},
        {"failed write: the sectors written so far", OperationResult::Failed, 1u << 20,
         OverwrittenPart{"/dev/sdb", 1u << 20, total, 512},
         "Failed after 1.00 MB of 4.00 MB. /dev/sdb is now partly overwritten: sectors 0 to 2 047 (1.00 MB) "
         "hold new data, the rest of it what it held before."},
        {"a partial last sector does not count", OperationResult::Cancelled, 1000,
         OverwrittenPart{"/dev/sdb", 1000, total, 512},
         "Cancelled after 1000 B of 4.00 MB. /dev/sdb is now partly overwritten: sectors 0 to 0 "
         "(512 B) hold new data, the rest of it what it held before."},
        {"refused at the open: nothing written", OperationResult::Failed, 0,
         OverwrittenPart{"/dev/sdb", 0, total, 512},
         "Failed after 0 B of 4.00 MB. Nothing on /dev/sdb has "
         "been overwritten."},
        {"failed before the counter was started", OperationResult::Failed, 0, std::nullopt,
         "Failed before it started."},
        {"stopped in a later pass: all of it written once", OperationResult::Cancelled, 1u << 20,
         OverwrittenPart{"/dev/sdb", total, total, 512},
         "Cancelled after 1.00 MB of 4.00 MB. All of /dev/sdb has been overwritten."},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, since all cases share one loop.
        SCOPED_TRACE(c.what);
        ProgressCounter counter;
        // Only this case leaves the counter unstarted; OutcomeText then says "before it started"
        // instead of "after 0 B".
        if (std::string(c.what) != "failed before the counter was started") {
            // Started at 1000 and reported at 3000, so 2000 ms elapse: 4.00 MB in that time gives
            // the "00:00:02 (2.0 MB/s)" of the first case. At 512 bytes a sector, 1u << 20 bytes
            // is 2048 whole sectors (0 to 2 047), and 1000 bytes is one whole sector, sector 0.
            counter.StartAt(1000, total, 0);
        }
        counter.Add(c.done);
        EXPECT_EQ(OutcomeText(c.result, counter, 3000, c.overwritten), c.expected);
    }
}

} // namespace
