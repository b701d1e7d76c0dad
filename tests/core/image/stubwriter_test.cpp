// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/stubwriter.h"

#include "imagefiletestdata.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Where the level field of a stub lies: after its marker.
std::size_t FieldOffset(const Bytes& stub) {
    std::string text(stub.begin(), stub.end());
    std::size_t at = text.find(kExecutionLevelMarker);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(text.find(kExecutionLevelMarker, at + 1), std::string::npos) << "the stub holds one record";
    return at + kExecutionLevelMarker.size();
}

class StubWriterTest : public testing::Test {
protected:
    // Writes the stub of `program` into a fresh file; returns WriteStub's result.
    int Write(const std::string& program, std::int32_t level) {
        platform::File file;
        EXPECT_TRUE(file.Open(image, platform::File::WriteAccess, platform::File::Disposition::CreateAlways));
        return WriteStub(file, image, program, level, region, error);
    }

    TempDir dir;
    std::string image = dir.File("out.exe");
    FileRegion region;
    CErrorInfo error;
};

TEST_F(StubWriterTest, FindsTheStubAfterTheProgram) {
    Bytes stub = StandInStub();
    std::string program = MakeStandInProgram(dir.Path(), 4000);
    Bytes bytes = ReadWholeFile(program);
    EXPECT_EQ(FindStubStart(bytes), 4000u);
    EXPECT_TRUE(IsCompleteElf(stub));

    ASSERT_EQ(Write(program, kAsInvoker), 0) << error.Text;
    EXPECT_EQ(ReadWholeFile(image), stub);
    EXPECT_EQ(region, (FileRegion{0, stub.size()}));
}

TEST_F(StubWriterTest, ExecutionLevelRewritesTheFieldOnly) {
    Bytes stub = StandInStub();
    std::string program = MakeStandInProgram(dir.Path());
    const std::size_t field = FieldOffset(stub);
    for (std::int32_t level : {1, 2, 0, 7}) {
        ASSERT_EQ(Write(program, level), 0) << error.Text;
        Bytes out = ReadWholeFile(image);
        ASSERT_EQ(out.size(), stub.size()) << level;
        EXPECT_EQ(region.end, stub.size());
        std::string expected(ExecutionLevelName(level == 7 ? kAsInvoker : level));
        expected.resize(kExecutionLevelFieldSize, '\0');
        EXPECT_EQ(std::string(out.begin() + field, out.begin() + field + kExecutionLevelFieldSize), expected);
        Bytes rest = out;
        std::copy_n(stub.begin() + field, kExecutionLevelFieldSize, rest.begin() + field);
        EXPECT_EQ(rest, stub) << "only the field differs";
    }
}

// The copied stub runs, with the data after it, and reads the level written.
TEST_F(StubWriterTest, CopiedStubRunsAndSeesItsLevel) {
    ASSERT_EQ(Write(MakeStandInProgram(dir.Path()), kRequireAdministrator), 0) << error.Text;
    {
        platform::File file;
        ASSERT_TRUE(file.Open(image, platform::File::WriteAccess, platform::File::Disposition::OpenExisting));
        ASSERT_TRUE(file.SeekToEnd());
        std::string tail(100000, 'z');
        ASSERT_TRUE(file.Write(tail.data(), tail.size()));
    }
    ASSERT_EQ(chmod(image.c_str(), 0700), 0);
    EXPECT_EQ(RunAndCapture(image), "requireAdministrator\n");
}

// Bytes that only resemble an ELF file are passed over; what is before the
// search start (the program's own header) never counts.
TEST_F(StubWriterTest, OnlyAPlausibleHeaderCounts) {
    Bytes stub = StandInStub();
    Bytes program(stub.begin(), stub.begin() + 64); // a real header at 0
    program.resize(6000, 0);
    // The magic alone, and a header cut by the end of the search, at 1500 and 3000.
    std::copy_n(stub.begin(), 4, program.begin() + 1500);
    Bytes wrongMachine(stub.begin(), stub.begin() + 64);
    wrongMachine[18] ^= 0x01; // e_machine
    std::copy(wrongMachine.begin(), wrongMachine.end(), program.begin() + 3000);
    EXPECT_EQ(FindStubStart(program), std::nullopt);
    Bytes cut(program.begin(), program.begin() + 5000);
    cut.insert(cut.end(), stub.begin(), stub.begin() + 40);
    EXPECT_EQ(FindStubStart(cut), std::nullopt);
    program.insert(program.end(), stub.begin(), stub.end());
    EXPECT_EQ(FindStubStart(program), 6000u);
}

// The running test program links the search code; its own bytes must hold no
// match, or the main program could mistake a piece of itself for the stub.
TEST_F(StubWriterTest, OwnExecutableHoldsNoFalseMatch) {
    Bytes self = ReadWholeFile("/proc/self/exe");
    if (self.size() > kStubSearchLimit) {
        self.resize(kStubSearchLimit);
    }
    EXPECT_EQ(FindStubStart(self), std::nullopt);

    // The running program as the source: it carries no stub.
    EXPECT_EQ(Write("", kAsInvoker), -4);
    EXPECT_NE(error.Text.find("does not carry a complete self-extracting program"), std::string::npos);
}

TEST_F(StubWriterTest, MissingDamagedOrOversizedStubsAreRefused) {
    Bytes stub = StandInStub();
    std::string program = dir.File("program");
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    } cases[] = {
        {"no stub", Bytes(3000, 0x90), -4},
        {"stub cut short", Bytes{}, -4},
        {"stub larger than the limit", Bytes{}, -4},
    };
    cases[1].bytes = Bytes(2000, 0x90);
    cases[1].bytes.insert(cases[1].bytes.end(), stub.begin(), stub.end() - 100);
    cases[2].bytes = Bytes(2000, 0x90);
    cases[2].bytes.insert(cases[2].bytes.end(), stub.begin(), stub.end());
    cases[2].bytes.resize(2000 + kStubSearchLimit + 1, 0);
    for (const Case& c : cases) {
        WriteWholeFile(program, c.bytes);
        EXPECT_EQ(Write(program, kAsInvoker), c.result) << c.what;
        EXPECT_EQ(
            error.Text,
            Message("%s does not carry a complete self-extracting program, so no self-extracting image file "
                    "can be made.",
                    program))
            << c.what;
        EXPECT_TRUE(ReadWholeFile(image).empty()) << c.what;
    }
    EXPECT_EQ(Write(dir.File("absent"), kAsInvoker), -2);
    EXPECT_EQ(error.Text.rfind(Message("Failed to open %s.", dir.File("absent")), 0), 0u);
}

TEST_F(StubWriterTest, StubWithoutLevelFieldCannotBeElevated) {
    Bytes stub = StandInStub();
    const std::size_t field = FieldOffset(stub);
    stub[field - 1] ^= 0x20; // spoil the marker
    Bytes program(2000, 0x90);
    program.insert(program.end(), stub.begin(), stub.end());
    WriteWholeFile(dir.File("program"), program);
    EXPECT_EQ(Write(dir.File("program"), kAsInvoker), 0) << error.Text;
    EXPECT_EQ(Write(dir.File("program"), kHighestAvailable), -7);
    EXPECT_EQ(error.Text, Message("Failed to write to %s.", image));
}

} // namespace
