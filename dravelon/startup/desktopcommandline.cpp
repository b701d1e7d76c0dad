// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/startup/desktopcommandline.h"

#include "dravelon/ui/endsound.h"
#include "dravelon/ui/progressdlg.h"

#include <QCoreApplication>

// Connects the command line's user interface calls to widgets. Messages go through a
// WidgetUserInterface as message boxes, and end sounds go through the given CEndSound, which may
// be null. Progress appears in a CProgressDlg that ProgressStarted creates and ProgressFinished
// hides. That dialog lives until the next ProgressStarted replaces it or this object is destroyed.
DesktopCommandLineUi::DesktopCommandLineUi(CEndSound* sound) : m_sound(sound) {}

DesktopCommandLineUi::~DesktopCommandLineUi() = default;

void DesktopCommandLineUi::ShowMessage(const std::string& text, MessageIcon icon) {
    // Message boxes sit over the progress dialog only while it is shown; before ProgressStarted or
    // after ProgressFinished, they have no parent.
    m_boxes.SetParent(m_dialog != nullptr && m_dialog->isVisible() ? m_dialog.get() : nullptr);
    m_boxes.ShowMessage(text, icon);
}

bool DesktopCommandLineUi::AskYesNo(const std::string& question) {
    m_boxes.SetParent(m_dialog != nullptr && m_dialog->isVisible() ? m_dialog.get() : nullptr);
    return m_boxes.AskYesNo(question);
}

void DesktopCommandLineUi::ProgressStarted() {
    m_dialog = std::make_unique<CProgressDlg>(nullptr, m_sound);
    m_dialog->show();
    QCoreApplication::processEvents();
}

void DesktopCommandLineUi::ProgressChanged(const ProgressDisplay& display) {
    if (m_dialog != nullptr) {
        m_dialog->ShowDisplay(display);
    }
    QCoreApplication::processEvents();
}

void DesktopCommandLineUi::ProgressIdle() {
    // The runner waits on this thread; the dialog is drawn and its Cancel
    // button answered meanwhile.
    QCoreApplication::processEvents();
}

void DesktopCommandLineUi::ProgressFinished() {
    if (m_dialog != nullptr) {
        m_dialog->hide();
    }
}

void DesktopCommandLineUi::PlayEndSound(EndSound sound) {
    if (m_sound != nullptr) {
        m_sound->Play(sound);
    }
}

bool DesktopCommandLineUi::CancelPending() {
    // Returns false until a progress dialog exists.
    return m_dialog != nullptr && m_dialog->CancelConfirmed();
}
