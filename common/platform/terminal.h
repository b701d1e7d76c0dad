// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// True when the descriptor is a terminal.
bool IsTerminal(int fd);

// The width of the terminal on fd in columns; 0 when it is no terminal or does
// not say.
int TerminalColumns(int fd);

// Writes every byte of text, retrying on EINTR and after short writes. False
// when the system refuses (a closed pipe, a full disk); errno then tells why.
bool WriteAll(int fd, std::string_view text);

enum class ReadLineResult {
    Line,        // a line was read (its newline removed)
    EndOfInput,  // end of input before any character of a line
    Interrupted, // `stop` answered true while waiting
    Error,       // the system refused the read
};

// Reads one line from fd, one byte at a time so that nothing after the line is
// consumed. While it waits it asks `stop` at least ten times a second (and
// whenever a signal breaks the wait): when that answers true the reading ends
// with Interrupted. Text before an end of input without a newline counts as a
// line.
ReadLineResult ReadLine(int fd, std::string& line, const std::function<bool()>& stop);

} // namespace platform
