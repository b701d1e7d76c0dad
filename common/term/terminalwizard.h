// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/stubdrivelist.h"
#include "core/wizard/stubwizard.h"
#include "term/terminaluserinterface.h"

#include <string>
#include <vector>

class CImageFile;
class SessionControl;
class UpdateSource;

namespace platform {
class DeviceSystem;
}

// The stub's wizard as text, for a stub started without a display: each page
// is printed with its headings and text, followed by numbered choices (the
// page's own controls, then Back, Next or Create, and Cancel), and the user
// answers with a number. The questions, the write with its progress line and
// the messages are those of the command line's terminal front end.
class TerminalWizard {
public:
    // `image` holds the facts and settings read at start-up.
    // `updates` answers the update page's check.
    TerminalWizard(TerminalStreams streams, CImageFile& image, platform::DeviceSystem& system,
                   SessionControl& session, UpdateSource& updates);

    // Runs the wizard until it ends; returns the exit code the stub ends with
    // (0 after Cancel or when the input ends, the post action's otherwise).
    int Run();

    // `text` broken into lines of at most `width` columns at blanks (a word
    // longer than a line stands alone); line feeds are kept.
    static std::string Wrap(const std::string& text, std::size_t width);

private:
    // One numbered choice of a page.
    struct Choice {
        std::string label;
        std::function<std::optional<int>()> act; // an exit code ends the wizard
    };

    void ShowPage();
    std::vector<Choice> Choices();
    std::optional<int> Step(StubStep step);
    std::optional<int> AskForChoice(const std::vector<Choice>& choices);
    std::optional<int> Cancel();
    void ShowAbout();
    PageResult CheckForUpdates();
    void Write(const std::string& text);
    std::size_t Width() const;

    TerminalStreams m_streams;
    TerminalUserInterface m_ui;
    CImageFile& m_image;
    SessionControl& m_session;
    UpdateSource& m_updates;
    CStubWizard m_wizard;
    CStubDriveList m_drives;
};
