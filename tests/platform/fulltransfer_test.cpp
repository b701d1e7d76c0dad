// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/fulltransfer.h"

#include "platform/uniquefd.h"
#include "support/tempdir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::TransferResult;
using platform::UniqueFd;

std::vector<std::uint8_t> Numbered(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
    }
    return bytes;
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
    Pipe() {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        read.Reset(fds[0]);
        write.Reset(fds[1]);
    }
};

std::atomic<int> g_signals{0};

extern "C" void CountSignal(int) {
    g_signals.fetch_add(1);
}

// Breaks the waits of the calling thread with SIGUSR1, about once a
// millisecond, for as long as it exists. The handler is installed without
// SA_RESTART, so that every waiting read or write returns early: with EINTR
// when nothing moved yet, with a short count otherwise.
class SignalStorm {
public:
    SignalStorm() : m_target(pthread_self()) {
        struct sigaction action {};
        action.sa_handler = CountSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        EXPECT_EQ(sigaction(SIGUSR1, &action, &m_previous), 0);
        g_signals.store(0);
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                pthread_kill(m_target, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~SignalStorm() {
        m_stop.store(true);
        m_thread.join();
        // A signal still on its way reaches this thread at the latest on its
        // way back from the join; only then is the old handler safe again.
        sigaction(SIGUSR1, &m_previous, nullptr);
    }
    SignalStorm(const SignalStorm&) = delete;
    SignalStorm& operator=(const SignalStorm&) = delete;

private:
    pthread_t m_target;
    struct sigaction m_previous {};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A read that waits across many interrupts and gets its bytes in pieces still
// ends with all of them, in order.
TEST(FullTransferTest, ReadWaitsThroughSignalsAndPieces) {
    Pipe pipe;
    const std::vector<std::uint8_t> sent = Numbered(3000);
    std::vector<std::uint8_t> received(sent.size());
    TransferResult result;
    {
        SignalStorm storm;
        std::thread writer([&] {
            for (std::size_t at = 0; at < sent.size(); at += 700) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::size_t piece = std::min<std::size_t>(700, sent.size() - at);
                EXPECT_EQ(::write(pipe.write.Get(), sent.data() + at, piece), static_cast<ssize_t>(piece));
            }
        });
        result = platform::ReadFully(pipe.read.Get(), received.data(), received.size());
        writer.join();
    }
    EXPECT_GT(g_signals.load(), 0) << "the storm reached the reading thread";
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.done, sent.size());
    EXPECT_TRUE(result.Complete(sent.size()));
    EXPECT_EQ(received, sent);
}

// A write far larger than a pipe holds, broken off again and again while it
// waits for a slow reader, delivers every byte once.
TEST(FullTransferTest, WriteGoesOnAfterSignalsAndShortWrites) {
    Pipe pipe;
    const std::vector<std::uint8_t> sent = Numbered(4 << 20);
    std::vector<std::uint8_t> received;
    std::thread reader([&] {
        std::uint8_t buffer[16384];
        ssize_t got;
        int pieces = 0;
        while ((got = ::read(pipe.read.Get(), buffer, sizeof buffer)) > 0) {
            received.insert(received.end(), buffer, buffer + got);
            if (++pieces % 16 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    });
    TransferResult result;
    {
        SignalStorm storm;
        result = platform::WriteFully(pipe.write.Get(), sent.data(), sent.size());
    }
    pipe.write.Reset();
    reader.join();
    EXPECT_GT(g_signals.load(), 0);
    EXPECT_TRUE(result.Complete(sent.size())) << "done " << result.done << ", error " << result.error;
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

// The end of a file stops a read short without a failure; failures say what
// they are and how much moved before them.
TEST(FullTransferTest, ShortEndsAndFailures) {
    TempDir dir;
    const std::vector<std::uint8_t> content = Numbered(10);
    UniqueFd file;
    ASSERT_EQ(platform::OpenRetrying(dir.File("ten"), O_RDWR | O_CREAT, file, 0600), 0);
    ASSERT_EQ(::write(file.Get(), content.data(), content.size()), 10);
    UniqueFd readOnly;
    ASSERT_EQ(platform::OpenRetrying(dir.File("ten"), O_RDONLY, readOnly), 0);
    Pipe pipe;
    Pipe closed;
    closed.read.Reset();
    ::signal(SIGPIPE, SIG_IGN);

    std::vector<std::uint8_t> buffer(16, 0xEE);
    std::uint8_t* into = buffer.data();
    const std::uint8_t* from = content.data();
    struct Case {
        const char* name;
        std::function<TransferResult()> transfer;
        std::size_t done;
        int error;
    };
    const Case cases[] = {
        {"read over the end", [&] { return platform::ReadFullyAt(readOnly.Get(), 4, into, 16); }, 6, 0},
        {"read at the end", [&] { return platform::ReadFullyAt(readOnly.Get(), 10, into, 16); }, 0, 0},
        {"read past the end", [&] { return platform::ReadFullyAt(readOnly.Get(), 99, into, 16); }, 0, 0},
        {"read from the position",
         [&] {
             ::lseek(readOnly.Get(), 7, SEEK_SET);
             return platform::ReadFully(readOnly.Get(), into, 16);
         },
         3, 0},
        {"nothing asked", [&] { return platform::ReadFullyAt(readOnly.Get(), 0, into, 0); }, 0, 0},
        {"write to a file open for reading", [&] { return platform::WriteFully(readOnly.Get(), from, 10); },
         0, EBADF},
        {"positioned write to a pipe", [&] { return platform::WriteFullyAt(pipe.write.Get(), 0, from, 10); },
         0, ESPIPE},
        {"write without a reader", [&] { return platform::WriteFully(closed.write.Get(), from, 10); }, 0,
         EPIPE},
        {"offset beyond any file",
         [&] { return platform::ReadFullyAt(readOnly.Get(), std::uint64_t{1} << 63, into, 16); }, 0, EINVAL},
        {"write running past the largest offset",
         [&] { return platform::WriteFullyAt(file.Get(), INT64_MAX - 4, from, 10); }, 0, EINVAL},
        {"read from a closed descriptor", [&] { return platform::ReadFully(-1, into, 16); }, 0, EBADF},
    };
    for (const Case& c : cases) {
        const TransferResult result = c.transfer();
        EXPECT_EQ(result.done, c.done) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
    }
    // What the short reads got is the file's tail, not stale bytes.
    const TransferResult tail = platform::ReadFullyAt(readOnly.Get(), 4, into, 16);
    EXPECT_EQ(std::vector<std::uint8_t>(into, into + tail.done),
              std::vector<std::uint8_t>(content.begin() + 4, content.end()));
    EXPECT_FALSE(tail.Complete(16));
}

// A write that the system cuts short and then refuses reports both: what it
// put down and why it stopped. The file size limit does it on any file.
TEST(FullTransferTest, WriteCutShortByAFailureSaysHowFarItGot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [](bool positioned) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{60, 60};
        UniqueFd fd(::memfd_create("limited", MFD_CLOEXEC));
        if (!fd.Valid() || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(2);
        }
        const std::vector<std::uint8_t> data = Numbered(100);
        const TransferResult result = positioned ? platform::WriteFullyAt(fd.Get(), 20, data.data(), 100)
                                                 : platform::WriteFully(fd.Get(), data.data(), 100);
        const std::size_t fits = positioned ? 40 : 60;
        ::_exit(result.done == fits && result.error == EFBIG ? 0 : 1);
    };
    EXPECT_EXIT(child(false), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(child(true), ::testing::ExitedWithCode(0), "");
}

} // namespace
