// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/stringtable.h"
#include "core/errors/stringtablebuilder.h"

#include <gtest/gtest.h>
#include <set>
#include <string_view>

namespace {

// Checks the rules every table keeps. Each number appears once. Each named id appears once, and
// Number(id) leads back to that entry. No text is empty. Entries whose id is Msg::None belong to
// one program only and have no id to map back.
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
    // The loop starts at 1, so the id with value 0 is not checked. Every other id below Msg::Count
    // must have text in the main table.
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
    // The same id takes a different number in each program. For example, 151 is ReadPvdFailed in
    // the main table but ReadFromFailed in the stub's, so a number means nothing without its
    // table.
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
    // Number 0 marks an id that a table has no entry for.
    EXPECT_EQ(SkerrowStringTable().Number(Msg::SetLayoutFailed), 0); // the stub never sets layouts
}

TEST(StringTableTest, ProgramsWordSomeSharedMessagesDifferently) {
    struct Case {
        Msg id;
        std::string_view main;
        std::string_view stub;
    };
    // The last two cases are worded alike in both tables, so shared texts stay the same wherever a
    // program does not override them.
    const Case cases[] = {
        {Msg::DmfUnsupported,
         "Formatting floppy disks in the DMF format (21 sectors/track) is not supported on Windows "
         "9x.\nPlease "
         "use Windows 2000 or later to format a floppy disk in this format.",
         "Formatting floppy disks in the DMF format (21 sectors/track) is unsupported on Windows 9x.\nPlease "
         "use "
         "Windows 2000 or later to format a floppy disk in the DMF format."},
        {Msg::ReadFromFailed, "Failed to read from %s.", "Failed to read from file %s."},
        {Msg::WriteToFailed, "Failed to write to %s.", "Failed to write to file %s."},
        {Msg::ProtectedDrive,
         "For security reasons %s is not allowed in any write operations.\nCheck the settings on how to "
         "change "
         "this.",
         "For security reasons %s is not allowed in any write operations."},
        {Msg::LockFailed, "Failed to lock %s.", "Failed to lock %s."},
        {Msg::ConfirmOverwrite, "This will overwrite the content of %s.\nDo you want to continue?",
         "This will overwrite the content of %s.\nDo you want to continue?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DravelonStringTable().Text(c.id), c.main) << static_cast<int>(c.id);
        EXPECT_EQ(SkerrowStringTable().Text(c.id), c.stub) << static_cast<int>(c.id);
    }
}

// A program's table: one message worded as the list has it, one in the
// program's own words, and one the program alone shows.
constexpr SharedMessageNumber kFixtureShared[] = {
    {Msg::LockFailed, 7},
    {Msg::ReadFromFailed, 8, "Could not read %s."},
};
// This message has a number and text but no shared id.
constexpr OwnMessage kFixtureOwn[] = {{9, "Shown by this program only."}};
// ComposeStringTable merges the two lists at compile time. A shared entry without text takes the
// agreed wording from the list, and one with text overrides it. The program's own messages come
// after the shared ones with id Msg::None, which is why Entries()[2] is the own message.
constexpr auto kFixtureEntries = ComposeStringTable(kFixtureShared, kFixtureOwn);

TEST(StringTableTest, ComposedTableTakesAgreedTextsFromTheListAndOwnWordingsFromTheProgram) {
    const CStringTable table("Fixture", kFixtureEntries);
    ExpectConsistent(table);
    ASSERT_EQ(table.Entries().size(), 3u);

    EXPECT_EQ(table.Number(Msg::LockFailed), 7);
    EXPECT_EQ(table.Text(Msg::LockFailed), "Failed to lock %s.");
    EXPECT_EQ(table.Number(Msg::ReadFromFailed), 8);
    // Looking up by number returns the program's own wording, not the list's.
    EXPECT_EQ(table.Text(8), "Could not read %s.");
    EXPECT_EQ(table.Text(9), "Shown by this program only.");
    EXPECT_EQ(table.Entries()[2].id, Msg::None);

    // An id the program did not number gets number 0 and empty text.
    EXPECT_EQ(table.Number(Msg::OpenFailed), 0); // not numbered by this program
    EXPECT_TRUE(table.Text(Msg::OpenFailed).empty());
}

TEST(StringTableTest, EmptyBeforeInstall) {
    // A table with no entries answers every lookup, by id or by number, with empty text.
    const CStringTable empty("", {});
    EXPECT_TRUE(empty.Text(Msg::OpenFailed).empty());
    EXPECT_TRUE(empty.Text(110).empty());
}

} // namespace
