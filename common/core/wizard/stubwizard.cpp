// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/stubwizard.h"

#include "core/frontend/uitext.h"
#include "core/settings/selfexesettings.h"
#include "core/wizard/stubmessages.h"

// The page list is fixed here from the settings; a nonzero FORCECONNECTION makes the update check
// count as checked whatever the check box says.
CStubWizard::CStubWizard(const CSelfExeSettings& settings, bool preview)
    : m_pages(StubWizardPages(settings)), m_preview(preview),
      m_forceConnection(settings.FORCECONNECTION != 0) {}

StubButtons CStubWizard::Buttons() const {
    StubButtons buttons;
    // While work runs, every button stays disabled, but the label is still set so the forward
    // button keeps its text.
    if (m_busy) {
        buttons.nextLabel =
            OnLastPage() ? (m_preview ? NextLabel::Preview : NextLabel::Create) : NextLabel::Next;
        return buttons;
    }
    buttons.back = m_current > 0;
    buttons.cancel = true;
    buttons.next = true;
    if (OnLastPage()) {
        buttons.nextLabel = m_preview ? NextLabel::Preview : NextLabel::Create;
        // A preview's last page shows Preview but cannot be pressed, so a preview never starts a
        // write.
        buttons.next = !m_preview;
    }
    if (Current().page == StubPage::License && !m_licenseAccepted) {
        buttons.next = false;
    }
    return buttons;
}

// Every move clears busy. Callers stay in range because Back needs a page before the current one,
// and Next on Main, the last page, starts the write instead of moving.
StubStep CStubWizard::MoveTo(std::size_t index) {
    m_busy = false;
    m_current = index;
    return StubStep::ShowPage;
}

StubStep CStubWizard::Back() {
    // Back and Next check Buttons, so busy work, an unaccepted licence and a preview block a key
    // press exactly as they block the disabled buttons.
    if (!Buttons().back) {
        return StubStep::Stay;
    }
    return MoveTo(m_current - 1);
}

StubStep CStubWizard::Next() {
    if (!Buttons().next) {
        return StubStep::Stay;
    }
    switch (Current().page) {
    case StubPage::Update:
        // With the box unchecked, the update page moves on at once, like the welcome page.
        if (UpdateCheckChecked()) {
            m_busy = true;
            return StubStep::CheckForUpdates;
        }
        break;
    case StubPage::Main:
        m_busy = true;
        return StubStep::WriteImage;
    case StubPage::Welcome:
    case StubPage::License:
        break;
    }
    return MoveTo(m_current + 1);
}

StubStep CStubWizard::PageDone(PageResult result) {
    // A PageDone with no work running, such as a second call, changes nothing.
    if (!m_busy) {
        return StubStep::Stay;
    }
    m_busy = false;
    // Stay shows the same page again, with its buttons enabled.
    if (result == PageResult::Stay) {
        return StubStep::ShowPage;
    }
    if (OnLastPage()) {
        // Whatever the post action does, if it returns the wizard stays here
        // and the image may be written again.
        return StubStep::RunPostAction;
    }
    // After the update check, the wizard goes on to the next page.
    return MoveTo(m_current + 1);
}

std::string CStubWizard::CancelQuestion() {
    return UiTextNumber(kMsgCancelQuestion);
}
