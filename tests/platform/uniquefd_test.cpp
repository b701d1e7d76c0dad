// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/uniquefd.h"

#include "support/tempdir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

// Whether `fd` names an open descriptor of this process, asked past the owner.
bool IsOpen(int fd) {
    // F_GETFD fails on a number that is not open; a number reused by a later open would read as
    // open again.
    return ::fcntl(fd, F_GETFD) != -1;
}

// EXPECT rather than ASSERT because this helper returns a value; a failed open hands back -1.
int OpenNull() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(UniqueFdTest, ClosesWhatItOwnsWhenItGoes) {
    int raw = -1;
    {
        platform::UniqueFd fd(OpenNull());
        raw = fd.Get();
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueFdTest, MovingPassesOwnershipOn) {
    platform::UniqueFd first(OpenNull());
    const int a = first.Get();

    platform::UniqueFd second(std::move(first));
    // The moved-from owner is left empty.
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(second.Get(), a);
    // Assigning an empty owner over the emptied source must not close the descriptor now held by
    // second.
    first = platform::UniqueFd(); // the emptied source closes nothing
    EXPECT_TRUE(IsOpen(a));

    // Assigning over an owner closes what it held before.
    platform::UniqueFd third(OpenNull());
    const int b = third.Get();
    second = std::move(third);
    EXPECT_FALSE(IsOpen(a));
    EXPECT_TRUE(IsOpen(b));
    EXPECT_EQ(second.Get(), b);

    platform::UniqueFd& same = second;
    // Moving an owner onto itself must keep its descriptor open.
    second = std::move(same); // onto itself: nothing closes
    EXPECT_TRUE(IsOpen(b));
    EXPECT_EQ(second.Get(), b);
}

TEST(UniqueFdTest, ReleaseGivesUpAndResetReplaces) {
    platform::UniqueFd fd(OpenNull());
    // Release hands out the number and empties the owner, so the following Reset has nothing to
    // close.
    const int released = fd.Release();
    EXPECT_FALSE(fd.Valid());
    fd.Reset();
    EXPECT_TRUE(IsOpen(released)) << "a released descriptor belongs to the caller";

    fd.Reset(released);
    const int other = OpenNull();
    fd.Reset(other);
    EXPECT_FALSE(IsOpen(released));
    EXPECT_TRUE(IsOpen(other));
    // Resetting to the number already held must not close it first.
    fd.Reset(other); // the same descriptor again stays open
    EXPECT_TRUE(IsOpen(other));
}

TEST(UniqueFdTest, CloseReportsAFailureAndLetsGo) {
    platform::UniqueFd empty;
    // Closing an empty owner does nothing and reports 0.
    EXPECT_EQ(empty.Close(), 0);

    const int raw = OpenNull();
    platform::UniqueFd fd(raw);
    EXPECT_EQ(fd.Close(), 0);
    EXPECT_FALSE(fd.Valid());
    EXPECT_FALSE(IsOpen(raw));

    // A descriptor closed behind the owner's back: the system says so.
    platform::UniqueFd stale(OpenNull());
    ASSERT_EQ(::close(stale.Get()), 0);
    // Close returns the errno from close rather than -1, and the owner is empty either way.
    EXPECT_EQ(stale.Close(), EBADF);
    EXPECT_FALSE(stale.Valid());
}

TEST(UniqueFdTest, OpenRetryingOwnsTheDescriptorOrTellsWhy) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        int flags;
        int error;
    };
    // The second case reuses the first one's path and relies on it having created the file, so the
    // order matters.
    const Case cases[] = {
        {"created", dir.File("new"), O_WRONLY | O_CREAT | O_EXCL, 0},
        {"exists already", dir.File("new"), O_WRONLY | O_CREAT | O_EXCL, EEXIST},
        {"missing", dir.File("missing"), O_RDONLY, ENOENT},
        {"a folder for writing", dir.Path(), O_WRONLY, EISDIR},
    };
    for (const Case& c : cases) {
        // Starting from an open descriptor shows that OpenRetrying closes what the owner held
        // before, on success and on failure alike.
        platform::UniqueFd fd(OpenNull());
        const int before = fd.Get();
        // The mode 0600 matters only where O_CREAT creates the file.
        EXPECT_EQ(platform::OpenRetrying(c.path, c.flags, fd, 0600), c.error) << c.name;
        EXPECT_FALSE(IsOpen(before)) << c.name << ": what the owner held before is closed";
        EXPECT_EQ(fd.Valid(), c.error == 0) << c.name;
        if (fd.Valid()) {
            // Programs the process starts do not inherit it.
            EXPECT_EQ(::fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << c.name;
        }
    }
}

} // namespace
