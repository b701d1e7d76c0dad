// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/progressline.h"

#include "platform/clock.h"
#include "platform/terminal.h"

#include <utility>

namespace {
// Carriage return, then erase to the end of the line (ECMA-48 EL).
constexpr const char* kReturnAndErase = "\r\x1b[K";
} // namespace

ProgressLine::ProgressLine(int fd, bool isTerminal, ColumnsSource columns, TickSource tick)
    : m_fd(fd), m_isTerminal(isTerminal), m_columns(std::move(columns)), m_tick(std::move(tick)) {
    if (!m_tick) {
        m_tick = [] { return platform::TickCount(); };
    }
}

std::string ProgressLine::Format(const ProgressDisplay& display) {
    std::string line;
    for (const std::string* part :
         {&display.status, &display.percentText, &display.completed, &display.speed, &display.time}) {
        if (part->empty()) {
            continue;
        }
        if (!line.empty()) {
            line += "  ";
        }
        line += *part;
    }
    return line;
}

std::string ProgressLine::FitToColumns(const std::string& text, int columns) {
    if (columns <= 0) {
        return text;
    }
    // Leave the last column free: a character there makes some terminals wrap.
    const auto limit = static_cast<std::size_t>(columns - 1);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation) {
            if (characters == limit) {
                return text.substr(0, i);
            }
            ++characters;
        }
    }
    return text;
}

void ProgressLine::Show(const ProgressDisplay& display) {
    m_state = display;
    m_dirty = true;
    if (!m_isTerminal) {
        // A log gets a line per status, not a line per redraw.
        if (display.status != m_lastStatus) {
            m_lastStatus = display.status;
            Write(Format(display) + "\n");
        }
        return;
    }
    Idle();
}

void ProgressLine::Idle() {
    if (!m_isTerminal || !m_dirty) {
        return;
    }
    const std::uint32_t now = m_tick();
    if (m_lastDraw && static_cast<std::uint32_t>(now - *m_lastDraw) < kRedrawIntervalMs) {
        return;
    }
    Draw(now);
}

void ProgressLine::Clear() {
    // Whatever is written now comes after the line: the line shows again with
    // the next figures, never again with the ones before the text.
    m_dirty = false;
    if (m_visible) {
        Write(kReturnAndErase);
        m_visible = false;
    }
}

void ProgressLine::Finish() {
    if (!m_state) {
        return;
    }
    // A log has had its line per status; the figures at the end are the
    // outcome's to tell, once (a cancelled operation shows "Finishing..." when
    // the user cancels and again when the worker has stopped).
    if (m_isTerminal && (m_dirty || m_visible)) {
        Draw(m_tick());
        Write("\n");
    }
    m_visible = false;
    m_dirty = false;
    m_state.reset();
    m_lastDraw.reset();
    m_lastStatus.clear();
}

void ProgressLine::Draw(std::uint32_t now) {
    const int columns = m_columns ? m_columns() : 0;
    Write(std::string(kReturnAndErase) + FitToColumns(Format(*m_state), columns));
    m_visible = true;
    m_dirty = false;
    m_lastDraw = now;
}

void ProgressLine::Write(const std::string& text) {
    // A progress line that cannot be written is no reason to stop an operation.
    (void)platform::WriteAll(m_fd, text);
}
