// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"
#include "dravelon/ui/messageboxui.h"

#include <QPointer>

class CEndSound;
class CProgressDlg;
class QWidget;

// What the boot disk wizard's steps see of the user: message boxes and Yes/No
// questions on top of the wizard, and while the disk is made the progress
// dialog with each step. Making the disk runs on the window's thread; the
// dialog is drawn after every step, but takes no input meanwhile (the steps
// cannot be cancelled half-way, so its Cancel button is disabled).
class CBootWizardUi final : public UserInterface {
public:
    CBootWizardUi(QWidget* parent, CEndSound* sound);
    ~CBootWizardUi() override;

    // While set, a question is the one before the disk's data is destroyed:
    // No is its default button.
    void SetDestroying(bool destroying) { m_destroying = destroying; }

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& question) override;
    void ProgressStarted() override;
    void ProgressChanged(const ProgressDisplay& display) override;
    void ProgressFinished() override;

private:
    QWidget* BoxParent() const;

    QPointer<QWidget> m_parent;
    CEndSound* m_sound;
    QPointer<CProgressDlg> m_progress;
    bool m_destroying = false;
};
