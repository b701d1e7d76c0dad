// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/stubpages.h"

#include <cstddef>
#include <vector>

class CSelfExeSettings;

// The label of the wizard's forward button.
enum class NextLabel {
    Next,    // every page but the last
    Create,  // the last page: writes the image
    Preview, // the last page of a preview stub, which has no image to write
};

// Which of the wizard's three buttons can be pressed, and the forward button's
// label.
struct StubButtons {
    bool back = false;
    bool next = false;
    bool cancel = false;
    NextLabel nextLabel = NextLabel::Next;
    bool operator==(const StubButtons&) const = default;
};

// What the front end does after a button press or after a page's work.
enum class StubStep {
    Stay,            // nothing changes
    ShowPage,        // show the current page and the buttons
    CheckForUpdates, // run the update check, then call PageDone
    WriteImage,      // run the write step, then call PageDone
    RunPostAction,   // the image is written: run the post action, then show the page
};

// How a page's work ended.
enum class PageResult {
    Next, // go on to the next page (after the last: the post action)
    Stay, // stay on the page: a refusal, a No, a failure or a cancelled write
};

// The flow of the stub's wizard without its drawing: which pages it has, which
// one is shown, what Back and Next do on each page, and when the buttons can be
// pressed. The window and the terminal both follow it.
//
// Back and Next disable the buttons until the page's answer is in: the
// welcome and licence pages and Back answer at once; Next on the update page
// (with its check box checked) and on the main page starts work that ends with
// PageDone. Cancel asks the front end's own question (CancelQuestion) and is
// no business of the flow.
class CStubWizard {
public:
    // `preview`: a stub without image data, whose last page cannot write.
    CStubWizard(const CSelfExeSettings& settings, bool preview);

    const std::vector<StubPageEntry>& Pages() const { return m_pages; }
    std::size_t CurrentIndex() const { return m_current; }
    const StubPageEntry& Current() const { return m_pages[m_current]; }
    bool OnLastPage() const { return m_current + 1 == m_pages.size(); }
    StubButtons Buttons() const;
    // Work started by Next is running: every button is disabled.
    bool Busy() const { return m_busy; }

    // The licence page: Next is enabled only while the agreement is accepted.
    // Starts not accepted.
    bool LicenseAccepted() const { return m_licenseAccepted; }
    void SetLicenseAccepted(bool accepted) { m_licenseAccepted = accepted; }

    // The update page's check box: checked at first; hidden, and so always
    // checked, when the settings force the connection.
    bool UpdateCheckShown() const { return !m_forceConnection; }
    bool UpdateCheckChecked() const { return m_updateCheck || m_forceConnection; }
    void SetUpdateCheck(bool checked) { m_updateCheck = checked; }

    StubStep Back();
    StubStep Next();
    // The end of the work Next started (CheckForUpdates, WriteImage).
    StubStep PageDone(PageResult result);

    // The question Cancel and Escape ask before the stub ends.
    static std::string CancelQuestion();

private:
    StubStep MoveTo(std::size_t index);

    std::vector<StubPageEntry> m_pages;
    std::size_t m_current = 0;
    bool m_preview;
    bool m_forceConnection;
    bool m_busy = false;
    bool m_licenseAccepted = false;
    bool m_updateCheck = true;
};
