// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C typed on the terminal while an operation runs, for every switch of
// the command line. The program runs on a pseudo-terminal of its own; the disk
// or image file it works on is served by the fault disk, which holds every
// request back a little, so the operation lasts many seconds whatever the
// machine's speed. Ctrl-C is typed only once the progress line shows the
// operation under way. Then the program says it cancels, ends by itself with
// exit code 0, and leaves behind what each operation leaves: no image file
// for a read or a conversion, a disk written or erased from its start up to
// where it stopped and unchanged after it, no verdict for a check.
#include "dravelonprogram.h"
#include "faultdiskmount.h"
#include "loopdevice.h"
#include "platform/filesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"
#include "terminalsession.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr std::uint64_t kSectors = 16384; // 8 MiB, blocks of 8 KiB
constexpr std::uint8_t kFill = 0xEE;      // what a disk holds before it is written
constexpr auto kLimit = std::chrono::seconds(60);
constexpr const char* kCancelling = "Cancelling... Press Ctrl-C again to stop at once.";

using Bytes = std::vector<std::uint8_t>;

// The length of the longest common start of `a` and `b`.
std::size_t CommonStart(const Bytes& a, const Bytes& b) {
    const std::size_t n = std::min(a.size(), b.size());
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first - a.begin());
}

// A number as the program's texts show it: "16 383".
std::string Grouped(std::uint64_t value) {
    std::string text = std::to_string(value);
    for (std::size_t at = text.size(); at > 3; at -= 3) {
        text.insert(at - 3, " ");
    }
    return text;
}

class CancelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = FaultDisksUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        m_disk.Pattern(0, kSectors);
        m_disk.Save(m_dir.File("source.disk"));
        m_program.Settings();
    }

    // An image file of the source disk, made by the program.
    void MakeImage(const std::string& name) {
        LoopDevice loop(m_dir.File("source.disk"));
        ASSERT_FALSE(loop.Path().empty()) << loop.Problem();
        std::string output;
        ASSERT_EQ(m_program.Run("/dtf /i " + loop.Path() + " /o '" + m_dir.File(name) + "'", output), 1)
            << output;
    }

    // Runs the program on a terminal, types Ctrl-C once `status` and the
    // figures after it are on its progress line, and waits for its end.
    void RunAndInterrupt(const std::vector<std::string>& arguments, const std::string& status) {
        std::vector<std::string> argv = {DravelonProgram::Path()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string error;
        m_session = std::make_unique<TerminalSession>();
        ASSERT_TRUE(m_session->Start(argv, m_program.Environment(), error)) << error;
        ASSERT_TRUE(m_session->WaitFor(status, kLimit)) << Output();
        ASSERT_TRUE(m_session->WaitFor(" %", kLimit, Output().rfind(status))) << Output();
        ASSERT_TRUE(m_session->Interrupt());
        m_exit = m_session->Finish(kLimit);
        ASSERT_TRUE(m_exit.has_value()) << "still running long after Ctrl-C:\n" << Output();
    }

    const std::string& Output() const { return m_session->Output(); }

    // The common checks of a cancelled operation.
    void ExpectCancelled() {
        EXPECT_EQ(m_exit, 0) << Output();
        EXPECT_NE(Output().find(kCancelling), std::string::npos) << Output();
    }

    TempDir m_dir;
    DiskImage m_disk{kSectors};
    DravelonProgram m_program{m_dir.File("config")};
    std::unique_ptr<TerminalSession> m_session;
    std::optional<int> m_exit;
};

TEST_F(CancelTest, ReadLeavesNoImageFile) {
    FaultDiskMount disk(m_dir.File("source.disk"));
    ASSERT_EQ(disk.Problem(), "");
    ASSERT_TRUE(disk.SetFaults("read-delay 20\n"));
    // A raw image, and compressed ones of both codecs.
    for (const auto& [name, method] : {std::pair{"read.img", "1"}, {"rle.ifc", "1"}, {"bzip2.ifc", "0"}}) {
        SCOPED_TRACE(name);
        m_program.Settings({{"Compression/CompressionMethod", method}});
        ASSERT_NO_FATAL_FAILURE(RunAndInterrupt({"/dtf", "/i", disk.Device(), "/o", m_dir.File(name)},
                                                "Reading from " + disk.Device()));
        ExpectCancelled();
        EXPECT_FALSE(platform::PathExists(m_dir.File(name)));
    }
}

TEST_F(CancelTest, ConversionLeavesNoImageFileAndCheckNoVerdict) {
    ASSERT_NO_FATAL_FAILURE(MakeImage("source.ifu"));
    FaultDiskMount served(m_dir.File("source.ifu"), {.name = "served.ifu", .attachLoop = false});
    ASSERT_EQ(served.Problem(), "");
    ASSERT_TRUE(served.SetFaults("read-delay 100\n"));

    ASSERT_NO_FATAL_FAILURE(
        RunAndInterrupt({"/ftf", "/i", served.ServedFile(), "/o", m_dir.File("converted.ifc")},
                        "Writing to " + m_dir.File("converted.ifc")));
    ExpectCancelled();
    EXPECT_FALSE(platform::PathExists(m_dir.File("converted.ifc")));

    ASSERT_NO_FATAL_FAILURE(
        RunAndInterrupt({"/cfi", "/i", served.ServedFile()}, "Checking file " + served.ServedFile()));
    ExpectCancelled();
    EXPECT_EQ(Output().find("File content has been verified"), std::string::npos) << Output();
    EXPECT_EQ(Output().find("File content is corrupt"), std::string::npos) << Output();
}

// A write or an erase stops after a block: the disk holds the new bytes from
// its start up to there, and its old ones after.
TEST_F(CancelTest, WriteAndEraseStopPartWay) {
    ASSERT_NO_FATAL_FAILURE(MakeImage("source.ifu"));
    struct Case {
        const char* operation;
        Bytes written; // what the disk holds where the operation got to
    };
    const Case cases[] = {{"/ftd", m_disk.Bytes()}, {"/eds", Bytes(kSectors * 512, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        DiskImage target(kSectors);
        std::fill(target.Bytes().begin(), target.Bytes().end(), kFill);
        target.Save(m_dir.File("target.disk"));
        {
            FaultDiskMount disk(m_dir.File("target.disk"));
            ASSERT_EQ(disk.Problem(), "");
            ASSERT_TRUE(disk.SetFaults("write-delay 20\n"));
            std::vector<std::string> arguments = {c.operation};
            if (std::string(c.operation) == "/ftd") {
                arguments.insert(arguments.end(), {"/i", m_dir.File("source.ifu")});
            }
            arguments.insert(arguments.end(), {"/o", disk.Device()});
            ASSERT_NO_FATAL_FAILURE(RunAndInterrupt(
                arguments, (std::string(c.operation) == "/ftd" ? "Writing to " : "Erasing content of ") +
                               disk.Device()));
            ExpectCancelled();
        }
        const Bytes after = ReadWholeFile(m_dir.File("target.disk"));
        ASSERT_EQ(after.size(), kSectors * 512);
        const std::size_t reached = CommonStart(after, c.written);
        EXPECT_GT(reached, 0u) << "nothing was written";
        EXPECT_LT(reached, after.size()) << "everything was written";
        EXPECT_EQ(reached % 512, 0u) << reached;
        EXPECT_TRUE(std::all_of(after.begin() + static_cast<std::ptrdiff_t>(reached), after.end(),
                                [](std::uint8_t b) { return b == kFill; }))
            << "the disk was changed after sector " << reached / 512;
        // The last line says how far the drive was overwritten, as the disk
        // shows it.
        const std::string& output = Output();
        const std::size_t last = output.rfind("Cancelled after ");
        ASSERT_NE(last, std::string::npos) << output;
        EXPECT_NE(output.find(" is now partly overwritten: sectors 0 to " + Grouped(reached / 512 - 1) + " (",
                              last),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find_first_not_of("\r\n", output.find('\n', last)), std::string::npos)
            << "written after the last line:\n"
            << output;
    }
}

// The user who closes the terminal, or a `timeout` that ends the program,
// sends SIGTERM or SIGHUP instead of Ctrl-C: the program stops the same way,
// and the image file it was making is not left behind as if it were whole.
// Fails today: the program ends at once and leaves the partial file.
TEST_F(CancelTest, TerminatedReadLeavesNoImageFile) {
    FaultDiskMount disk(m_dir.File("source.disk"));
    ASSERT_EQ(disk.Problem(), "");
    ASSERT_TRUE(disk.SetFaults("read-delay 20\n"));
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        const std::string image = m_dir.File("terminated.img");
        m_session = std::make_unique<TerminalSession>();
        std::string error;
        ASSERT_TRUE(m_session->Start({DravelonProgram::Path(), "/dtf", "/i", disk.Device(), "/o", image},
                                     m_program.Environment(), error))
            << error;
        ASSERT_TRUE(m_session->WaitFor("Reading from " + disk.Device(), kLimit)) << Output();
        ASSERT_TRUE(m_session->WaitFor(" %", kLimit, Output().rfind("Reading from"))) << Output();
        ASSERT_TRUE(m_session->Signal(signal));
        m_exit = m_session->Finish(kLimit);
        EXPECT_EQ(m_exit, 0) << Output();
        EXPECT_FALSE(platform::PathExists(image));
        std::remove(image.c_str());
    }
}

// A cancelled read keeps the image file it would have replaced.
// Fails today: the old file is deleted with the unfinished new one.
TEST_F(CancelTest, CancelledReadKeepsThePreviousImage) {
    ASSERT_NO_FATAL_FAILURE(MakeImage("nightly.ifc"));
    const Bytes before = ReadWholeFile(m_dir.File("nightly.ifc"));
    FaultDiskMount disk(m_dir.File("source.disk"));
    ASSERT_EQ(disk.Problem(), "");
    ASSERT_TRUE(disk.SetFaults("read-delay 20\n"));
    ASSERT_NO_FATAL_FAILURE(RunAndInterrupt({"/dtf", "/i", disk.Device(), "/o", m_dir.File("nightly.ifc")},
                                            "Reading from " + disk.Device()));
    ExpectCancelled();
    EXPECT_TRUE(ReadWholeFile(m_dir.File("nightly.ifc")) == before)
        << "the previous image is gone or changed";
}

// Changing the description has no progress and cannot be cancelled once the
// file is being rewritten: Ctrl-C then changes nothing, and the file is whole
// with its new description.
TEST_F(CancelTest, DescriptionChangeIsNotCutShort) {
    ASSERT_NO_FATAL_FAILURE(MakeImage("source.ifu"));
    FaultDiskMount served(m_dir.File("source.ifu"), {.name = "served.ifu", .attachLoop = false});
    ASSERT_EQ(served.Problem(), "");
    ASSERT_TRUE(served.SetFaults("write-delay 300\n"));
    std::string error;
    m_session = std::make_unique<TerminalSession>();
    ASSERT_TRUE(
        m_session->Start({DravelonProgram::Path(), "/cfd", "/i", served.ServedFile(), "/d", "changed"},
                         m_program.Environment(), error))
        << error;
    // The first write to the file has begun (the fault disk holds it back).
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (served.WriteRequests() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(served.WriteRequests(), 0u) << Output();
    ASSERT_TRUE(m_session->Interrupt());
    m_exit = m_session->Finish(kLimit);
    EXPECT_EQ(m_exit, 1) << Output();
    // The served file is the backing file.
    std::string output;
    EXPECT_EQ(m_program.Run("/cfi /i '" + m_dir.File("source.ifu") + "'", output), 1) << output;
    EXPECT_NE(output.find("File content has been verified and is OK."), std::string::npos) << output;
    const Bytes file = ReadWholeFile(m_dir.File("source.ifu"));
    EXPECT_NE(std::search(file.begin(), file.end(), std::begin("<DESCRIPTION>changed</DESCRIPTION>"),
                          std::end("<DESCRIPTION>changed</DESCRIPTION>") - 1),
              file.end());
}

} // namespace
