// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instancechecker.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Every test gets a runtime folder of its own, so that no program of the user
// (nor another test) is found or handed anything.
class InstanceCheckerTest : public ::testing::Test {
protected:
    // The caller's value is copied into a std::string before setenv runs, because the pointer
    // getenv returns may not stay valid once the environment changes.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_saved = old;
        }
        ::setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    }
    // Keeping nullopt apart from a set value lets a run that began without XDG_RUNTIME_DIR end
    // without it, instead of with some value left in place.
    void TearDown() override {
        if (m_saved) {
            ::setenv("XDG_RUNTIME_DIR", m_saved->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

    // Builds the socket path a checker of the given name is expected to use inside this test's
    // runtime folder, so tests can plant or look for the file directly; "QR", for example, gives
    // the folder's CInstanceChecker_QR.socket.
    std::string SocketFile(const std::string& name) const {
        return m_runtime.File("CInstanceChecker_" + name + ".socket");
    }

    // Waits until the published checker's socket is readable and takes the
    // hand-over from it, as the program's event loop does.
    static bool Receive(CInstanceChecker& first, CInstanceChecker::HandOver& handOver) {
        // Waits up to ten seconds for one descriptor. Any result other than 1, whether a timeout
        // (0) or an error (-1), counts as nothing received, so a sender that never connects fails
        // the test instead of hanging it.
        pollfd entry{first.Descriptor(), POLLIN, 0};
        if (::poll(&entry, 1, 10000) != 1) {
            return false;
        }
        // False when the connection carried no text, as the probes from PreviousInstanceRunning
        // do.
        return first.ReceiveHandOver(handOver);
    }

    // Exported as XDG_RUNTIME_DIR by SetUp, so every checker a test creates puts its lock and
    // socket here.
    TempDir m_runtime;

private:
    // The caller's XDG_RUNTIME_DIR, or nullopt when it was unset.
    std::optional<std::string> m_saved;
};

TEST_F(InstanceCheckerTest, SecondStartHandsItsTextToThePublishedWindow) {
    struct Case {
        const char* label;
        std::optional<std::string> text;
    };
    // nullopt and an empty string must arrive as different values, so the hand-over carries
    // whether a text exists and not only its bytes. The 100003-byte text has to be put together
    // from several reads.
    const Case cases[] = {
        {"a path", std::string("/home/user/stick.ifc")},
        {"no text at all", std::nullopt},
        {"an empty text", std::string()},
        {"a text longer than one socket read", std::string(100000, 'x') + "end"},
        {"a switch", std::string("/cfi")},
    };
    CInstanceChecker first("QR");
    ASSERT_EQ(first.LockStartup(), 0);
    ASSERT_EQ(first.PublishOwnWindow(), 1);
    // Publishing gives up the startup lock, and that is what lets each later second start pass its
    // own LockStartup in the loop below.
    EXPECT_FALSE(first.HoldsStartupLock());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CInstanceChecker second("QR");
        ASSERT_EQ(second.LockStartup(), 0);
        ASSERT_TRUE(second.PreviousInstanceRunning());
        // ActivatePreviousInstance runs on another thread because it only returns after the other
        // side has taken the text, while this thread plays the first instance's event loop through
        // Receive. Called inline, it would wait with nobody receiving.
        auto sent = std::async(std::launch::async, [&] { return second.ActivatePreviousInstance(c.text); });
        CInstanceChecker::HandOver handOver;
        // Pre-filling shows that ReceiveHandOver overwrites the text, even with nullopt or an
        // empty string.
        handOver.text = "stale";
        // The looks whether the window runs come first and carry nothing.
        bool received = false;
        // Four connections leave room for the text-free probes and still fail the test if the text
        // never comes.
        for (int connection = 0; connection < 4 && !received; ++connection) {
            received = Receive(first, handOver);
        }
        ASSERT_TRUE(received);
        EXPECT_EQ(handOver.text, c.text);
        EXPECT_TRUE(sent.get()) << "the sender learns that its text was taken";
        EXPECT_FALSE(second.HoldsStartupLock());
        // The second start never publishes while the first is there.
        EXPECT_EQ(second.PublishOwnWindow(), 0);
    }
}

TEST_F(InstanceCheckerTest, StartUpsWaitForThePublishingOfTheFirst) {
    CInstanceChecker first("QR");
    ASSERT_EQ(first.LockStartup(), 0);

    // -1 means the lock failed, 1 that the published first instance was found, and 0 that it was
    // not.
    auto second = std::async(std::launch::async, [] {
        CInstanceChecker checker("QR");
        if (checker.LockStartup() != 0) {
            return -1;
        }
        return checker.PreviousInstanceRunning() ? 1 : 0;
    });
    // While the first starts up, the second cannot get past its lock.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_EQ(first.PublishOwnWindow(), 1);
    EXPECT_EQ(second.get(), 1) << "once the window is published the second start finds it";
}

// Different names keep locks and sockets apart: "QRVK" locks and publishes while "QR" is already
// published.
TEST_F(InstanceCheckerTest, InstanceNamesAreSeparate) {
    CInstanceChecker program("QR");
    ASSERT_EQ(program.LockStartup(), 0);
    ASSERT_EQ(program.PublishOwnWindow(), 1);

    CInstanceChecker stub("QRVK");
    ASSERT_EQ(stub.LockStartup(), 0) << "the stub's lock is not the program's";
    EXPECT_FALSE(stub.PreviousInstanceRunning());
    EXPECT_EQ(stub.PublishOwnWindow(), 1);
}

TEST_F(InstanceCheckerTest, ASocketLeftByAProgramThatEndedDoesNotCount) {
    // A program that was killed leaves its socket file behind with nobody
    // listening on it.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = SocketFile("QR");
        // copy writes no terminator. The zero-initialised address supplies one as long as the path
        // is shorter than sun_path.
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(fd, 1), 0);
        ::close(fd);
    }
    CInstanceChecker checker("QR");
    ASSERT_EQ(checker.LockStartup(), 0);
    // A socket file with no listener behind it is not taken for a running instance, and
    // PublishOwnWindow still succeeds over the leftover file.
    EXPECT_FALSE(checker.PreviousInstanceRunning());
    EXPECT_FALSE(checker.ActivatePreviousInstance(std::string("x")));
    ASSERT_EQ(checker.LockStartup(), 0);
    EXPECT_EQ(checker.PublishOwnWindow(), 1);

    CInstanceChecker later("QR");
    // No LockStartup here: looking for a running instance does not need the lock.
    EXPECT_TRUE(later.PreviousInstanceRunning());
}

TEST_F(InstanceCheckerTest, AnEndedWindowRemovesItsSocket) {
    {
        CInstanceChecker first("QR");
        ASSERT_EQ(first.LockStartup(), 0);
        ASSERT_EQ(first.PublishOwnWindow(), 1);
        struct stat st {};
        EXPECT_EQ(::lstat(SocketFile("QR").c_str(), &st), 0);
    }
    struct stat st {};
    // Destroying the published checker at the end of the block removes its socket file.
    EXPECT_NE(::lstat(SocketFile("QR").c_str(), &st), 0);
    CInstanceChecker next("QR");
    EXPECT_FALSE(next.PreviousInstanceRunning());
}

TEST_F(InstanceCheckerTest, ALookWithoutATextIsNoHandOver) {
    CInstanceChecker first("QR");
    ASSERT_EQ(first.LockStartup(), 0);
    ASSERT_EQ(first.PublishOwnWindow(), 1);
    CInstanceChecker second("QR");
    ASSERT_TRUE(second.PreviousInstanceRunning());
    CInstanceChecker::HandOver handOver;
    EXPECT_FALSE(Receive(first, handOver));
    // With nothing waiting, taking returns at once.
    EXPECT_FALSE(first.ReceiveHandOver(handOver));
}

class RuntimeFolderTest : public InstanceCheckerTest {};

// Without XDG_RUNTIME_DIR, RuntimeFolder makes a folder under TMPDIR named after the effective
// uid, with mode 0700.
TEST_F(RuntimeFolderTest, WithoutTheSessionFolderAPrivateFolderIsMade) {
    TempDir tmp;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);

    std::string folder;
    const int made = platform::RuntimeFolder(folder);
    struct stat st {};
    // The stat is taken before the chmod below, so the mode checked at the end is the one
    // RuntimeFolder created.
    const bool exists = ::lstat(folder.c_str(), &st) == 0;

    // A folder of that name that others may enter is not used.
    const std::string open = tmp.File("dravelon-runtime-" + std::to_string(::geteuid()));
    ::chmod(open.c_str(), 0755);
    std::string refused;
    const int openResult = platform::RuntimeFolder(refused);

    // TMPDIR is restored before any ASSERT, because a failing ASSERT returns from the test and
    // would skip the restore.
    if (oldTmp) {
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    ASSERT_EQ(made, 0);
    EXPECT_EQ(folder, open);
    ASSERT_TRUE(exists);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(openResult, EPERM);
}

} // namespace
