// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootwizard/bootwizardui.h"

#include "dravelon/ui/controlid.h"
#include "dravelon/ui/progressdlg.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

// Draws what changed without taking the user's input: a click now would
// reach a wizard that is in the middle of making the disk.
void Draw() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// m_parent and m_progress are QPointers, so a widget deleted elsewhere reads as null here.
CBootWizardUi::CBootWizardUi(QWidget* parent, CEndSound* sound) : m_parent(parent), m_sound(sound) {}

CBootWizardUi::~CBootWizardUi() {
    delete m_progress;
}

QWidget* CBootWizardUi::BoxParent() const {
    // While progress is shown, boxes go over the progress dialog so they are not hidden behind it;
    // otherwise they go over the wizard.
    if (m_progress != nullptr && m_progress->isVisible()) {
        return m_progress;
    }
    return m_parent;
}

void CBootWizardUi::ShowMessage(const std::string& text, MessageIcon icon) {
    WidgetUserInterface(BoxParent()).ShowMessage(text, icon);
}

bool CBootWizardUi::AskYesNo(const std::string& question) {
    WidgetUserInterface boxes(BoxParent());
    return m_destroying ? boxes.AskYesNoDefaultNo(question) : boxes.AskYesNo(question);
}

void CBootWizardUi::ProgressStarted() {
    // A dialog left from an earlier run is deleted before the new one is made.
    delete m_progress;
    m_progress = new CProgressDlg(m_parent, m_sound);
    if (QPushButton* cancel = FindControl<QPushButton>(*m_progress, 2)) {
        cancel->setEnabled(false);
    }
    m_progress->show();
    Draw();
}

void CBootWizardUi::ProgressChanged(const ProgressDisplay& display) {
    if (m_progress != nullptr) {
        m_progress->ShowDisplay(display);
    }
    Draw();
}

void CBootWizardUi::ProgressFinished() {
    if (m_progress != nullptr) {
        m_progress->hide();
        // The dialog is deleted once control returns to the event loop. m_progress is cleared at
        // once, so BoxParent and ProgressChanged stop using it.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}
