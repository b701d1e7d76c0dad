// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/terminaluserinterface.h"

#include "core/ops/operationrunner.h"
#include "platform/interrupt.h"
#include "platform/terminal.h"
#include "support/capture.h"
#include "support/fakeoperation.h"

#include <csignal>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

// A pseudo-terminal: the front end reads answers from its slave side, the test
// types them into the master side.
class PseudoTerminal {
public:
    // If openpty fails, the failure is only reported, and both descriptors stay -1.
    PseudoTerminal() { EXPECT_EQ(::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0); }
    ~PseudoTerminal() {
        // The master is closed before the slave. EndOfInputIsNo uses HangUp alone to give the
        // slave reader the end of its input.
        HangUp();
        ::close(m_slave);
    }
    int Slave() const { return m_slave; }
    // Text is typed before AskYesNo runs, so the question finds the answer already waiting to be
    // read.
    void Type(const std::string& text) { EXPECT_TRUE(platform::WriteAll(m_master, text)); }
    // Setting m_master to -1 makes a second call, such as the one in the destructor, do nothing.
    void HangUp() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    int m_slave = -1;
};

// catchInterrupts is set in every test, so a SIGINT raised by a test reaches the front end instead
// of ending the test process.
TerminalStreams Streams(int input, bool inputIsTerminal, int output, bool outputIsTerminal = false) {
    TerminalStreams streams;
    streams.input = input;
    streams.inputIsTerminal = inputIsTerminal;
    streams.output = output;
    streams.outputIsTerminal = outputIsTerminal;
    streams.catchInterrupts = true;
    return streams;
}

TEST(TerminalUserInterfaceTest, AnswersTypedOnTheTerminal) {
    struct Case {
        const char* typed;
        bool answer;
        std::size_t repeats;
    };
    // repeats counts the lines that were not understood: "maybe" gives one, and "ja" and "nein"
    // give two. Case and surrounding spaces are ignored, and an empty line means No.
    const Case cases[] = {
        {"y\n", true, 0},   {"YES\n", true, 0}, {" yes \n", true, 0},    {"n\n", false, 0},
        {"No\n", false, 0}, {"\n", false, 0},   {"maybe\ny\n", true, 1}, {"ja\nnein\nn\n", false, 2},
    };
    for (const Case& c : cases) {
        // Each case gets a new terminal, so lines left over from one case are never read by the
        // next.
        PseudoTerminal terminal;
        Capture out;
        TerminalUserInterface ui(Streams(terminal.Slave(), true, out.Fd()));
        terminal.Type(c.typed);
        EXPECT_EQ(ui.AskYesNo("Overwrite?"), c.answer) << c.typed;
        const std::string shown = out.Take();
        EXPECT_EQ(shown.rfind("Overwrite? [y/N] ", 0), 0u) << shown;
        EXPECT_EQ(Occurrences(shown, "Please answer y (yes) or n (no)."), c.repeats) << c.typed;
    }
}

TEST(TerminalUserInterfaceTest, EndOfInputIsNo) {
    PseudoTerminal terminal;
    Capture out;
    TerminalUserInterface ui(Streams(terminal.Slave(), true, out.Fd()));
    // The master is closed before the question is asked. The end of input must then give No
    // instead of blocking.
    terminal.HangUp();
    EXPECT_FALSE(ui.AskYesNo("Overwrite?"));
}

TEST(TerminalUserInterfaceTest, WithoutATerminalTheAnswerIsNo) {
    // "y" waits in a pipe: a pipe is not a terminal, so nobody is asked.
    Capture out;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(platform::WriteAll(fds[1], "y\n"));
    TerminalUserInterface ui(Streams(fds[0], false, out.Fd()));
    EXPECT_FALSE(ui.AskYesNo("Overwrite?"));
    EXPECT_EQ(out.Take(), "Overwrite?\nThere is no terminal to answer on: the answer is No.\n");
    char left[3] = {};
    // Both bytes of "y\n" are still in the pipe, which shows that AskYesNo read nothing from it.
    EXPECT_EQ(::read(fds[0], left, 2), 2); // the input was not touched
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(TerminalUserInterfaceTest, CtrlCAtAQuestionAnswersNo) {
    PseudoTerminal terminal;
    Capture out;
    TerminalUserInterface ui(Streams(terminal.Slave(), true, out.Fd()));
    std::raise(SIGINT);
    EXPECT_FALSE(ui.AskYesNo("Overwrite?"));
    EXPECT_FALSE(platform::InterruptPending()); // the question used it up
    terminal.Type("y\n");
    EXPECT_TRUE(ui.AskYesNo("Overwrite?"));
}

TEST(TerminalUserInterfaceTest, CtrlCRequestsCancelAndSaysSoOnce) {
    Capture out;
    TerminalUserInterface ui(Streams(0, false, out.Fd()));
    EXPECT_FALSE(ui.CancelPending());
    std::raise(SIGINT);
    EXPECT_TRUE(ui.CancelPending());
    // Asking again still reports the cancel, but the message appears only once in the output.
    EXPECT_TRUE(ui.CancelPending());
    EXPECT_EQ(out.Take(), "Cancelling... Press Ctrl-C again to stop at once.\n");
    ui.ProgressFinished(); // the operation has ended: the Ctrl-C is used up
    EXPECT_FALSE(ui.CancelPending());
}

TEST(TerminalUserInterfaceTest, MessagesClearTheProgressLineFirst) {
    Capture out;
    std::uint32_t clock = 0;
    // The output is marked as a terminal, so the first state is drawn at once after "\r\x1b[K".
    // ShowMessage then clears the line again before writing the message.
    TerminalUserInterface ui(Streams(0, false, out.Fd(), true), [&] { return clock; });
    ProgressDisplay display;
    display.status = "Reading from /dev/sdb";
    ui.ProgressChanged(display);
    ui.ShowMessage("Failed to read sector 5 on /dev/sdb.", MessageIcon::Error);
    EXPECT_EQ(out.Take(), "\r\x1b[KReading from /dev/sdb\r\x1b[KFailed to read sector 5 on /dev/sdb.\n");
    ui.PlayEndSound(EndSound::Completed);
    EXPECT_EQ(out.Take(), "\a");
}

TEST(TerminalUserInterfaceTest, NoBellWhenTheOutputIsNoTerminal) {
    Capture out;
    TerminalUserInterface ui(Streams(0, false, out.Fd(), false));
    ui.PlayEndSound(EndSound::Cancelled);
    EXPECT_EQ(out.Take(), "");
}

// The runner driving the terminal front end, as the command line will.
TEST(TerminalUserInterfaceTest, RunnerProgressOnTheTerminalFrontEnd) {
    Capture out;
    // The output is not a terminal, so each status gets a line of its own, which is why the output
    // begins with "Preparing...\n".
    TerminalUserInterface ui(Streams(0, false, out.Fd(), false));
    FakeOperation operation;
    operation.code = OperationCode::CheckImage;
    operation.name = "/tmp/a.ifc";
    OperationRunner runner(operation, ui, OperationOptions());
    EXPECT_EQ(runner.Run(), OperationResult::Completed);
    const std::string shown = out.Take();
    EXPECT_EQ(shown.rfind("Preparing...\nChecking file /tmp/a.ifc  ", 0), 0u) << shown;
    EXPECT_NE(shown.find("\nFinishing...  100 %  512.00 kB of 512.00 kB  "), std::string::npos) << shown;
}

TEST(TerminalUserInterfaceTest, CtrlCCancelsARunningOperation) {
    Capture out;
    TerminalUserInterface ui(Streams(0, false, out.Fd(), false));
    FakeOperation operation;
    // The operation has far more blocks than are needed, so it cannot finish before the cancel is
    // seen. Blocks 0 and 1 run normally. The Ctrl-C comes before block 2, which still completes,
    // giving a blocksDone of 3.
    operation.blocks = 100000;
    operation.beforeBlock = [&](int i, OperationContext& context) {
        if (i == 2) {
            std::raise(SIGINT); // the user presses Ctrl-C once
            // The loop spins until the cancel request reaches the context, so the result does not
            // depend on timing.
            while (!context.CancelRequested()) {
                std::this_thread::yield();
            }
        }
    };
    OperationRunner runner(operation, ui, OperationOptions());
    EXPECT_EQ(runner.Run(), OperationResult::Cancelled);
    EXPECT_EQ(operation.blocksDone, 3);
    EXPECT_NE(out.Take().find("Cancelling..."), std::string::npos);
    EXPECT_FALSE(platform::InterruptPending());
}

TEST(TerminalUserInterfaceTest, AnswerWords) {
    // ParseAnswer gives 1 for yes, 0 for no (an empty answer included) and -1 for anything else. A
    // trailing "\r" is accepted, but extra letters or an inner space are not.
    EXPECT_EQ(TerminalUserInterface::ParseAnswer("y"), 1);
    EXPECT_EQ(TerminalUserInterface::ParseAnswer("Yes\r"), 1);
    EXPECT_EQ(TerminalUserInterface::ParseAnswer(""), 0);
    EXPECT_EQ(TerminalUserInterface::ParseAnswer("N"), 0);
    EXPECT_EQ(TerminalUserInterface::ParseAnswer("yess"), -1);
    EXPECT_EQ(TerminalUserInterface::ParseAnswer("y es"), -1);
}

} // namespace
