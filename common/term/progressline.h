// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/progressdisplay.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The progress of an operation as one line on the terminal:
//   Reading from /dev/sdb  45 %  1.20 GB of 3.00 GB  34.5 MB/s  00:00:35 elapsed / 00:00:52 remaining
// On a terminal the line is redrawn in place at most ten times a second and cut
// to the terminal's width. When the output is no terminal (a log file), a line
// is written only when the status changes, and the last figures at the end.
class ProgressLine {
public:
    using TickSource = std::function<std::uint32_t()>;
    using ColumnsSource = std::function<int()>;

    // `columns` gives the terminal's width (0: unknown, no cut); `tick` the
    // millisecond clock of the redraw limit (the system's when empty).
    ProgressLine(int fd, bool isTerminal, ColumnsSource columns = {}, TickSource tick = {});

    // A new state; drawn now when the last draw is at least 100 ms old,
    // otherwise kept for the next chance.
    void Show(const ProgressDisplay& display);
    // A chance to draw a kept state whose time has come.
    void Idle();
    // Erases the line from the terminal, so that a message can be written; the
    // line is drawn again when the next state is shown.
    void Clear();
    // On a terminal: draws the last state (whenever the last draw was) and
    // ends the line; nothing when a text has been written since the last state
    // was shown (the line would repeat old figures below a message that ended
    // the operation). A log gets nothing more.
    void Finish();

    // The line's text for a state.
    static std::string Format(const ProgressDisplay& display);
    // The first `columns` - 1 characters of a UTF-8 text (all of it for 0).
    static std::string FitToColumns(const std::string& text, int columns);

    static constexpr std::uint32_t kRedrawIntervalMs = 100;

private:
    void Draw(std::uint32_t now);
    void Write(const std::string& text);

    int m_fd;
    bool m_isTerminal;
    ColumnsSource m_columns;
    TickSource m_tick;

    std::optional<ProgressDisplay> m_state;
    bool m_dirty = false;   // the state has not been drawn as it is
    bool m_visible = false; // a line stands on the terminal without its newline
    std::optional<std::uint32_t> m_lastDraw;
    std::string m_lastStatus; // output that is no terminal: the status last written
};
