// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frontend/badsectorlist.h"

#include <gtest/gtest.h>

namespace {

// The list is sorted whatever order the read found the sectors in; the size of
// the whole read takes the floppy form on a floppy disk, the sector sizes never.
TEST(BadSectorListTest, TextOfAFloppyRead) {
    CValueFormatter floppy;
    floppy.FloppyFlag = 1;
    const BadSectorList list({1502, 20}, 512, 2880, floppy);
    EXPECT_EQ(list.Sectors(), (std::vector<std::uint64_t>{20, 1502}));
    EXPECT_EQ(list.Text(), "Bad Sectors\n"
                           "2 (1.00 kB) of 2 880 (1440 kB), 0.07 %\n"
                           "Sector\tOffset\n"
                           "20\t9.50 kB (9 728 bytes)\n"
                           "1 502\t750.50 kB (768 512 bytes)");
}

TEST(BadSectorListTest, NothingRead) {
    const BadSectorList list({}, 2048, 0);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Percent(), 0.0);
    EXPECT_EQ(list.Text(), "Bad Sectors\n0 (0 B) of 0 (0 B), 0.00 %\nSector\tOffset");
}

} // namespace
