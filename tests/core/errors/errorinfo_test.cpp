// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/errorinfo.h"
#include "core/errors/stringtable.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

struct ComposeCase {
    std::uint32_t code;
    const char* expected;
};

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

// SetError stores the code unchanged. With code 0 the text is only the message. Otherwise it adds
// a blank line, the system's text for the code (or the fallback wording when the system has none)
// and the code as eight uppercase hex digits, so 99999 prints as 0x0001869F.
TEST_P(ComposeTest, AppendsSystemTextAndCode) {
    CErrorInfo error;
    error.SetError(GetParam().code, Msg::OpenFailed, "/dev/sdx");
    EXPECT_EQ(error.Code, GetParam().code);
    EXPECT_EQ(error.Text, GetParam().expected);
}

// The cases are zero, two errno values, a number with no system text, and a value with its top bit
// set, which must print as 0x80000000 and not as a negative number.
INSTANTIATE_TEST_SUITE_P(
    Codes, ComposeTest,
    ::testing::Values(
        ComposeCase{0, "Failed to open /dev/sdx."},
        ComposeCase{EACCES, "Failed to open /dev/sdx.\n\nPermission denied (error: 0x0000000D)"},
        ComposeCase{ENOENT, "Failed to open /dev/sdx.\n\nNo such file or directory (error: 0x00000002)"},
        ComposeCase{99999, "Failed to open /dev/sdx.\n\nNo additional error message. (error: 0x0001869F)"},
        ComposeCase{0x80000000u,
                    "Failed to open /dev/sdx.\n\nNo additional error message. (error: 0x80000000)"}));

TEST(ErrorInfoTest, FloppyFormatMessageTakesTwoNumbersAndNoName) {
    CErrorInfo error;
    // This message takes two integers and no device name, so the arguments follow the conversions
    // of the message that was chosen.
    error.SetError(0, Msg::FloppyFormatUnsupported, 80, 21);
    EXPECT_EQ(error.Text, "Formatting floppy disks with 80 tracks and 21 sectors/track is unsupported.");
}

TEST(ErrorInfoTest, SixtyFourBitSectorNumbers) {
    CErrorInfo error;
    // The sector number is passed as a 64-bit value above 32 bits and must come out with all ten
    // digits.
    error.SetError(EIO, Msg::ReadBytesFailed, 4096, std::uint64_t{5000000000ull}, "/dev/sdb");
    EXPECT_EQ(error.Text, "Failed to read 4096 bytes at sector 5000000000 on /dev/sdb.\n\nInput/output error "
                          "(error: 0x00000005)");
}

TEST(ErrorInfoTest, EveryFailureOverwritesTheRecord) {
    CErrorInfo error;
    error.SetError(EIO, Msg::LockFailed, "a");
    // The second call replaces both the code and the text of the first, and a copy of the record
    // compares equal to it.
    error.SetErrorFormat(0, "Settings file %s is damaged.", "b.ssf");
    EXPECT_EQ(error.Code, 0u);
    EXPECT_EQ(error.Text, "Settings file b.ssf is damaged.");
    CErrorInfo copy = error;
    EXPECT_EQ(copy, error);
}

TEST(ErrorInfoTest, StubUsesItsOwnWording) {
    // Installing another table changes which wording SetError picks for the same id. The main
    // table is put back as soon as the two texts are captured, before any check runs.
    CStringTable::Install(SkerrowStringTable());
    CErrorInfo error;
    error.SetError(0, Msg::ReadFromFailed, "x.exe");
    std::string stubText = error.Text;
    error.SetError(0, Msg::ProtectedDrive, "/dev/sda");
    std::string stubProtected = error.Text;
    CStringTable::Install(DravelonStringTable());

    EXPECT_EQ(stubText, "Failed to read from file x.exe.");
    EXPECT_EQ(stubProtected, "For security reasons /dev/sda is not allowed in any write operations.");
    error.SetError(0, Msg::ReadFromFailed, "x.exe");
    EXPECT_EQ(error.Text, "Failed to read from x.exe.");
}

TEST(ErrorInfoTest, MessageByNumber) {
    CErrorInfo error;
    // SetErrorNumber looks a message up by its number in the installed table. Number 114 has an
    // entry, while 99 has none and leaves the text empty.
    error.SetErrorNumber(0, 114, "/dev/fd0");
    EXPECT_EQ(error.Text, "The disk drive /dev/fd0 is write protected.");
    error.SetErrorNumber(0, 99);
    EXPECT_EQ(error.Text, "");
}

} // namespace
