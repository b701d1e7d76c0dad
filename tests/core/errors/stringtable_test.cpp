// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/stringtable.h"

#include <gtest/gtest.h>
#include <set>

namespace {

void ExpectConsistent(const CStringTable& table) {
    std::set<int> numbers;
    std::set<Msg> ids;
    for (const StringTableEntry& entry : table.Entries()) {
        EXPECT_TRUE(numbers.insert(entry.number).second) << "number " << entry.number << " twice";
        if (entry.id != Msg::None) {
            EXPECT_TRUE(ids.insert(entry.id).second) << "message " << entry.number << " named twice";
            EXPECT_EQ(table.Number(entry.id), entry.number);
        }
        EXPECT_FALSE(entry.text.empty()) << entry.number;
    }
}

TEST(StringTableTest, NumbersAndNamesAreUnique) {
    ExpectConsistent(DravelonStringTable());
    ExpectConsistent(SkerrowStringTable());
}

TEST(StringTableTest, MainProgramHasEverySharedMessage) {
    const CStringTable& table = DravelonStringTable();
    for (int i = 1; i < static_cast<int>(Msg::Count); ++i) {
        EXPECT_FALSE(table.Text(static_cast<Msg>(i)).empty()) << "message id " << i;
    }
}

TEST(StringTableTest, ProgramsNumberSharedMessagesTheirOwnWay) {
    struct Case {
        Msg id;
        int main;
        int stub;
    };
    const Case cases[] = {
        {Msg::ReadFromFailed, 143, 151},
        {Msg::WriteToFailed, 146, 154},
        {Msg::ReadPvdFailed, 151, 128},
        {Msg::ProtectedDrive, 153, 162},
        {Msg::ReadBytesFailed, 158, 135},
        {Msg::WriteBytesFailed, 161, 133},
        {Msg::GetFileSizeFailed, 163, 176},
        {Msg::FloppyFormatUnsupported, 187, 197},
        {Msg::ReadPartitionTableFailed, 128, 129},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DravelonStringTable().Number(c.id), c.main);
        EXPECT_EQ(SkerrowStringTable().Number(c.id), c.stub);
    }
    EXPECT_EQ(SkerrowStringTable().Number(Msg::SetLayoutFailed), 0); // the stub never sets layouts
}

TEST(StringTableTest, EmptyBeforeInstall) {
    const CStringTable empty("", {});
    EXPECT_TRUE(empty.Text(Msg::OpenFailed).empty());
    EXPECT_TRUE(empty.Text(110).empty());
}

} // namespace
