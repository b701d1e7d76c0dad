// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"

#include "platform/environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

// Owns both ends of a pipe and closes any still open when it goes; each close sets the end to -1,
// so closing early and again at destruction closes once.
struct Pipe {
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps the ends out of any program the process starts.
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    int Read() const { return fds[0]; }
    int Write() const { return fds[1]; }
    void CloseRead() {
        if (fds[0] >= 0) {
            ::close(fds[0]);
            fds[0] = -1;
        }
    }
    void CloseWrite() {
        if (fds[1] >= 0) {
            ::close(fds[1]);
            fds[1] = -1;
        }
    }
};

TEST(TerminalTest, WriteAllWritesMoreThanAPipeHolds) {
    Pipe pipe;
    const std::string text(1 << 20, 'x'); // far more than the 64 KiB a pipe buffers
    std::string received;
    // Drains the pipe concurrently, since WriteAll would otherwise block once the pipe buffer is
    // full; it reads until end of input.
    std::thread reader([&] {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(pipe.Read(), buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });
    EXPECT_TRUE(platform::WriteAll(pipe.Write(), text));
    // Closing the write end makes the reader's read return 0, which ends its loop so join can
    // return.
    pipe.CloseWrite();
    reader.join();
    EXPECT_EQ(received, text);
}

TEST(TerminalTest, WriteAllReportsAClosedReader) {
    Pipe pipe;
    pipe.CloseRead();
    ::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(platform::WriteAll(pipe.Write(), "lost"));
}

TEST(TerminalTest, ReadLineTakesOneLineAtATime) {
    Pipe pipe;
    // The whole text fits in the pipe buffer, so it can be written before anything reads.
    ASSERT_TRUE(platform::WriteAll(pipe.Write(), "yes\n\nrest"));
    pipe.CloseWrite();
    std::string line;
    // An empty function means ReadLine has nothing to ask whether it should stop.
    EXPECT_EQ(platform::ReadLine(pipe.Read(), line, {}), platform::ReadLineResult::Line);
    EXPECT_EQ(line, "yes");
    EXPECT_EQ(platform::ReadLine(pipe.Read(), line, {}), platform::ReadLineResult::Line);
    EXPECT_EQ(line, "");
    // The last text has no newline but still comes back as a line once the write end is closed;
    // only the next call reports the end.
    EXPECT_EQ(platform::ReadLine(pipe.Read(), line, {}), platform::ReadLineResult::Line);
    EXPECT_EQ(line, "rest");
    EXPECT_EQ(platform::ReadLine(pipe.Read(), line, {}), platform::ReadLineResult::EndOfInput);
}

TEST(TerminalTest, ReadLineStopsWhenAskedWhileWaiting) {
    Pipe pipe; // nothing will ever be written
    int asked = 0;
    std::string line;
    // ReadLine asks the function while it waits and is expected to give up on the first true, here
    // the third call.
    EXPECT_EQ(platform::ReadLine(pipe.Read(), line, [&] { return ++asked == 3; }),
              platform::ReadLineResult::Interrupted);
    EXPECT_EQ(asked, 3);
}

TEST(TerminalTest, PseudoTerminalIsATerminalAndAPipeIsNot) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_col = 77;
    size.ws_row = 20;
    // openpty gives the slave side this window size, which TerminalColumns is expected to report.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    EXPECT_TRUE(platform::IsTerminal(slave));
    EXPECT_EQ(platform::TerminalColumns(slave), 77);
    // The other side hangs up: the answer can never come.
    ::close(master);
    std::string line;
    EXPECT_EQ(platform::ReadLine(slave, line, {}), platform::ReadLineResult::EndOfInput);
    ::close(slave);

    Pipe pipe;
    EXPECT_FALSE(platform::IsTerminal(pipe.Read()));
    // A descriptor that is not a terminal reports 0 columns.
    EXPECT_EQ(platform::TerminalColumns(pipe.Read()), 0);
}

TEST(EnvironmentTest, KernelReleaseNumbers) {
    struct Case {
        const char* release;
        std::uint32_t major, minor;
    };
    const Case cases[] = {
        {"6.1.0-13-amd64", 6, 1}, {"5.15.0", 5, 15}, {"4.19", 4, 19}, {"7", 0, 0}, {"x.1", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        const platform::KernelVersion version = platform::ParseKernelRelease(c.release);
        EXPECT_EQ(version.major, c.major) << c.release;
        EXPECT_EQ(version.minor, c.minor) << c.release;
    }
    // Read from the running system, so any Linux kernel gives a major above 0.
    EXPECT_GT(platform::RunningKernelVersion().major, 0u);
}

} // namespace
