// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"

#include "platform/linux/fulltransfer.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

bool IsTerminal(int fd) {
    return ::isatty(fd) == 1;
}

int TerminalColumns(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

bool WriteAll(int fd, std::string_view text) {
    const TransferResult result = WriteFully(fd, text.data(), text.size());
    if (result.Complete(text.size())) {
        return true;
    }
    // A descriptor that takes nothing more without a failure is as good as full.
    errno = result.error != 0 ? result.error : EIO;
    return false;
}

ReadLineResult ReadLine(int fd, std::string& line, const std::function<bool()>& stop) {
    // The wait is cut into short polls so that `stop` is asked also when its
    // signal came just before a wait began (and so never broke it).
    constexpr int kStopPollMs = 100;
    line.clear();
    for (;;) {
        if (stop && stop()) {
            return ReadLineResult::Interrupted;
        }
        pollfd ready{fd, POLLIN, 0};
        const int count = ::poll(&ready, 1, kStopPollMs);
        if (count < 0 && errno != EINTR) {
            return ReadLineResult::Error;
        }
        if (count <= 0) {
            continue;
        }
        // One byte, by hand rather than as a full transfer: a read that a signal
        // breaks goes back to asking `stop`, which a full transfer would not.
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            // A terminal whose other side has gone away reports EIO: nobody is
            // there to answer any more, which ends the input like a closed pipe.
            if (errno == EIO) {
                return line.empty() ? ReadLineResult::EndOfInput : ReadLineResult::Line;
            }
            return ReadLineResult::Error;
        }
        if (got == 0) {
            return line.empty() ? ReadLineResult::EndOfInput : ReadLineResult::Line;
        }
        if (c == '\n') {
            return ReadLineResult::Line;
        }
        line.push_back(c);
    }
}

} // namespace platform
