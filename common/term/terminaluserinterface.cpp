// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/terminaluserinterface.h"

#include "core/frontend/uitext.h"
#include "platform/terminal.h"

#include <cctype>
#include <utility>

// Terminal status is checked once, here, so redirecting a stream later does not change the result.
// The width is asked for anew on each call of the lambda, so a resized window is seen at the next
// draw.
TerminalStreams TerminalStreams::Standard() {
    TerminalStreams streams;
    streams.input = 0;
    streams.output = 2;
    streams.inputIsTerminal = platform::IsTerminal(0);
    streams.outputIsTerminal = platform::IsTerminal(2);
    streams.columns = [] { return platform::TerminalColumns(2); };
    streams.catchInterrupts = true;
    return streams;
}

// m_line is built from m_streams after the move, which works only because m_streams is declared
// before m_line in the class. The catcher is created only when asked for and lives as long as this
// object.
TerminalUserInterface::TerminalUserInterface(TerminalStreams streams, ProgressLine::TickSource tick)
    : m_streams(std::move(streams)),
      m_line(m_streams.output, m_streams.outputIsTerminal, m_streams.columns, std::move(tick)) {
    if (m_streams.catchInterrupts) {
        m_catcher.emplace();
    }
}

void TerminalUserInterface::Write(const std::string& text) {
    // Standard error that cannot be written leaves nobody to tell.
    (void)platform::WriteAll(m_streams.output, text);
}

void TerminalUserInterface::ShowNote(const std::string& text) {
    // The progress line is cleared before each piece of text, so the text does not run on from a
    // half-drawn line.
    m_line.Clear();
    Write(text + "\n");
}

void TerminalUserInterface::ShowOutcome(const std::string& line) {
    m_line.Clear();
    Write(line + "\n");
}

void TerminalUserInterface::ShowMessage(const std::string& text, MessageIcon icon) {
    (void)icon; // the text says what it is; a terminal has no icons
    m_line.Clear();
    Write(text + "\n");
}

// The word is lowercased, then trimmed of trailing and leading blanks. For example, " Yes\r\n"
// becomes "yes" and gives 1, "   " becomes empty and gives 0, and "maybe" gives -1.
int TerminalUserInterface::ParseAnswer(const std::string& answer) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::string word;
    for (char c : answer) {
        word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    while (!word.empty() && blank(word.back())) {
        word.pop_back();
    }
    // After the trailing trim the word is either empty or ends in a non-blank. So
    // find_first_not_of returns npos only for the empty word, and erasing up to npos is harmless
    // there.
    word.erase(0, word.find_first_not_of(" \t\r\n\f\v"));
    if (word == "y" || word == "yes") {
        return 1;
    }
    if (word.empty() || word == "n" || word == "no") {
        return 0;
    }
    return -1;
}

bool TerminalUserInterface::AskYesNo(const std::string& question) {
    m_line.Clear();
    // Without a terminal nothing is read, so input from a pipe or file is never taken as an
    // answer, and the question is declined.
    if (!m_streams.inputIsTerminal) {
        Write(question + "\n" + UiText(Msg::QuestionNoTerminal) + "\n");
        return false;
    }
    for (;;) {
        Write(question + " " + UiText(Msg::QuestionPrompt) + " ");
        std::string answer;
        const platform::ReadLineResult result =
            platform::ReadLine(m_streams.input, answer, [] { return platform::InterruptPending(); });
        if (result == platform::ReadLineResult::Interrupted) {
            // Ctrl-C at a question means No, and is used up by it.
            platform::TakeInterrupt();
            Write("\n");
            return false;
        }
        // Any other result, such as the input ending, also answers No, so the loop cannot spin on
        // input that is gone.
        if (result != platform::ReadLineResult::Line) {
            Write("\n");
            return false;
        }
        const int parsed = ParseAnswer(answer);
        if (parsed >= 0) {
            return parsed == 1;
        }
        Write(UiText(Msg::QuestionRepeat) + "\n");
    }
}

void TerminalUserInterface::ProgressStarted() {
    // The cancel note in CancelPending is reset for each operation, so it is printed at most once
    // per operation.
    m_cancelNoticed = false;
}

void TerminalUserInterface::ProgressChanged(const ProgressDisplay& display) {
    m_line.Show(display);
}

void TerminalUserInterface::ProgressIdle() {
    m_line.Idle();
}

void TerminalUserInterface::ProgressFinished() {
    m_line.Finish();
    // A Ctrl-C that asked this operation to stop is used up with it.
    platform::TakeInterrupt();
}

void TerminalUserInterface::PlayEndSound(EndSound sound) {
    (void)sound;
    // On redirected output the bell character would only end up in the text, so it is written only
    // to a terminal.
    if (m_streams.outputIsTerminal) {
        Write("\a");
    }
}

// The interrupt is not consumed here, so every poll keeps returning true until ProgressFinished
// takes it. The note is written only on the first poll that sees it.
bool TerminalUserInterface::CancelPending() {
    if (!platform::InterruptPending()) {
        return false;
    }
    if (!m_cancelNoticed) {
        m_cancelNoticed = true;
        m_line.Clear();
        Write(UiText(Msg::CancelRequested) + "\n");
    }
    return true;
}
