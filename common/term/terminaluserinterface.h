// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"
#include "platform/interrupt.h"
#include "term/progressline.h"

#include <functional>
#include <optional>
#include <string>

// Where the terminal front end reads and writes.
struct TerminalStreams {
    int input = 0;  // answers to questions
    int output = 2; // messages, questions, the progress line
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    ProgressLine::ColumnsSource columns;
    // Catch Ctrl-C while the front end exists, to cancel operations with it.
    bool catchInterrupts = false;

    // Standard input and standard error, as they are.
    static TerminalStreams Standard();
};

// The front end of the command line and of the stub without a display:
// messages on standard error, Yes/No questions answered on the terminal (No
// when there is no terminal to answer on, or when the input ends), progress as
// one line (ProgressLine). Ctrl-C cancels a running operation like the Cancel
// button; at a question it answers No; a second Ctrl-C before the first has
// been dealt with ends the process at once.
class TerminalUserInterface final : public UserInterface {
public:
    explicit TerminalUserInterface(TerminalStreams streams, ProgressLine::TickSource tick = {});

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& question) override;

    void ProgressStarted() override;
    void ProgressChanged(const ProgressDisplay& display) override;
    void ProgressIdle() override;
    void ProgressFinished() override;
    // The terminal's bell, and only on a terminal.
    void PlayEndSound(EndSound sound) override;
    bool CancelPending() override;
    void ShowNote(const std::string& text) override;
    void ShowOutcome(const std::string& line) override;

    // The answer a user typed: 1 Yes, 0 No, -1 neither. An empty answer is No.
    static int ParseAnswer(const std::string& answer);

private:
    void Write(const std::string& text);

    TerminalStreams m_streams;
    ProgressLine m_line;
    std::optional<platform::InterruptCatcher> m_catcher;
    bool m_cancelNoticed = false;
};
